// A view of the window core for tests: fields and dialog answers held in
// memory, every call noted in order, and the calls posted "to the window's
// thread" run on the test's thread when it asks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConverterCore.h"

namespace dictconv::window {

class TFakeView : public IConverterView {
public:
    // What the view was asked to show, in order: "status:TEXT",
    // "start:TEXT", "progress:N", "busy:0/1", "enabled:0/1", "warning:TEXT", "ask:TEXT",
    // "fatal:TEXT", "dialog:FIELD:EXTENSION", "focus:FIELD", "close-question",
    // "summary:LINE|LINE...".
    std::vector<std::string> Calls;
    std::map<TNameField, std::string> Fields;
    // The dialogs' next answers; nothing stands for Cancel.
    std::deque<std::optional<std::string>> DialogAnswers;
    bool StopAnswer = false;
    // Answers the stop question instead of StopAnswer, called while it is
    // open (the window's messages go on then: it may run posted calls).
    std::function<bool()> OnAsk;
    // True once the core has closed the open question.
    bool QuestionClosed = false;
    // The summary shown now.
    std::vector<std::string> Summary;
    // Called inside ShowStatus, after the call is noted.
    std::function<void(const std::string&)> OnStatus;
    // Makes the worker instead of the core's default.
    std::function<std::unique_ptr<TConvertWorker>(TConverterCore&)> MakeWorker;

    std::string FieldText(TNameField field) const override {
        const auto found = Fields.find(field);
        return found == Fields.end() ? std::string() : found->second;
    }
    void SetFieldText(TNameField field, const std::string& name) override { Fields[field] = name; }
    std::optional<std::string> ExecuteFileDialog(TNameField field, std::string_view defaultExtension) override {
        Calls.push_back("dialog:" + FieldName(field) + ":" + std::string(defaultExtension));
        if (DialogAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = DialogAnswers.front();
        DialogAnswers.pop_front();
        return answer;
    }
    void ShowWarning(const std::string& text, TNameField field) override {
        Calls.push_back("warning:" + text);
        Calls.push_back("focus:" + FieldName(field));
    }
    bool AskYesNo(const std::string& text) override {
        Calls.push_back("ask:" + text);
        QuestionClosed = false;
        return OnAsk ? OnAsk() : StopAnswer;
    }
    void CloseQuestion() override {
        Calls.push_back("close-question");
        QuestionClosed = true;
    }
    void ShowSummary(const std::vector<std::string>& lines) override {
        std::string call = "summary:";
        for (std::size_t i = 0; i < lines.size(); ++i) call += (i == 0 ? "" : "|") + lines[i];
        Calls.push_back(call);
        Summary = lines;
    }
    void ShowStatus(const std::string& text) override {
        Calls.push_back("status:" + text);
        if (OnStatus) OnStatus(text);
    }
    void ShowStartStatus(const std::string& text) override { Calls.push_back("start:" + text); }
    void ShowProgress(std::int32_t percent) override { Calls.push_back("progress:" + std::to_string(percent)); }
    void ShowBusy(bool busy) override { Calls.push_back(busy ? "busy:1" : "busy:0"); }
    void SetConvertEnabled(bool enabled) override { Calls.push_back(enabled ? "enabled:1" : "enabled:0"); }
    void ShowFatalError(const std::string& text, const std::exception_ptr& error) override {
        Calls.push_back("fatal:" + text);
        FatalError = error;
    }
    std::string ModuleName() const override { return "dictconv"; }
    void PostToUiThread(std::function<void()> call) override {
        {
            const std::lock_guard<std::mutex> guard(PostedLock_);
            Posted_.push_back(std::move(call));
        }
        PostedChanged_.notify_all();
    }
    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& core) override {
        return MakeWorker ? MakeWorker(core) : IConverterView::NewWorker(core);
    }

    // Runs the posted calls in order, waiting for more, until Done() holds
    // or a minute has passed; false then.
    bool RunPostedUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(PostedLock_);
                // Done() may come true on the worker without a post.
                if (!PostedChanged_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !Posted_.empty(); }))
                    continue;
                call = std::move(Posted_.front());
                Posted_.pop_front();
            }
            call();
        }
        return true;
    }
    // Runs the calls posted so far, and those they post.
    void RunPosted() {
        for (;;) {
            std::function<void()> call;
            {
                const std::lock_guard<std::mutex> guard(PostedLock_);
                if (Posted_.empty()) return;
                call = std::move(Posted_.front());
                Posted_.pop_front();
            }
            call();
        }
    }
    std::size_t PostedCount() {
        const std::lock_guard<std::mutex> guard(PostedLock_);
        return Posted_.size();
    }
    // The calls noted that begin with Prefix, the prefix taken off.
    std::vector<std::string> CallsOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : Calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
        return found;
    }

    std::exception_ptr FatalError;

    static std::string FieldName(TNameField field) { return field == TNameField::WordList ? "WordList" : "Dictionary"; }

private:
    std::mutex PostedLock_;
    std::condition_variable PostedChanged_;
    std::deque<std::function<void()>> Posted_;
};

}  // namespace dictconv::window
