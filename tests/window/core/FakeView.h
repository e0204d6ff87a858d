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
    // "start:TEXT", "progress:N", "enabled:0/1", "warning:TEXT", "ask:TEXT",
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

    std::string FieldText(TNameField Field) const override {
        const auto found = Fields.find(Field);
        return found == Fields.end() ? std::string() : found->second;
    }
    void SetFieldText(TNameField Field, const std::string& Name) override { Fields[Field] = Name; }
    std::optional<std::string> ExecuteFileDialog(TNameField Field, std::string_view DefaultExtension) override {
        Calls.push_back("dialog:" + FieldName(Field) + ":" + std::string(DefaultExtension));
        if (DialogAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = DialogAnswers.front();
        DialogAnswers.pop_front();
        return answer;
    }
    void ShowWarning(const std::string& Text, TNameField Field) override {
        Calls.push_back("warning:" + Text);
        Calls.push_back("focus:" + FieldName(Field));
    }
    bool AskYesNo(const std::string& Text) override {
        Calls.push_back("ask:" + Text);
        QuestionClosed = false;
        return OnAsk ? OnAsk() : StopAnswer;
    }
    void CloseQuestion() override {
        Calls.push_back("close-question");
        QuestionClosed = true;
    }
    void ShowSummary(const std::vector<std::string>& Lines) override {
        std::string call = "summary:";
        for (std::size_t i = 0; i < Lines.size(); ++i) call += (i == 0 ? "" : "|") + Lines[i];
        Calls.push_back(call);
        Summary = Lines;
    }
    void ShowStatus(const std::string& Text) override {
        Calls.push_back("status:" + Text);
        if (OnStatus) OnStatus(Text);
    }
    void ShowStartStatus(const std::string& Text) override { Calls.push_back("start:" + Text); }
    void ShowProgress(std::int32_t Percent) override { Calls.push_back("progress:" + std::to_string(Percent)); }
    void SetConvertEnabled(bool Enabled) override { Calls.push_back(Enabled ? "enabled:1" : "enabled:0"); }
    void ShowFatalError(const std::string& Text, const std::exception_ptr& Error) override {
        Calls.push_back("fatal:" + Text);
        FatalError = Error;
    }
    std::string ModuleName() const override { return "dictconv"; }
    void PostToUiThread(std::function<void()> Call) override {
        {
            const std::lock_guard<std::mutex> guard(PostedLock_);
            Posted_.push_back(std::move(Call));
        }
        PostedChanged_.notify_all();
    }
    std::unique_ptr<TConvertWorker> NewWorker(TConverterCore& Core) override {
        return MakeWorker ? MakeWorker(Core) : IConverterView::NewWorker(Core);
    }

    // Runs the posted calls in order, waiting for more, until Done() holds
    // or a minute has passed; false then.
    bool RunPostedUntil(const std::function<bool()>& Done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Done()) {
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

    static std::string FieldName(TNameField Field) { return Field == TNameField::WordList ? "WordList" : "Dictionary"; }

private:
    std::mutex PostedLock_;
    std::condition_variable PostedChanged_;
    std::deque<std::function<void()>> Posted_;
};

}  // namespace dictconv::window
