// The Qt window's worker: one conversion of the core on a QThread, each
// notification also signalled as it is queued.
#pragma once

#include <QString>
#include <QThread>

#include <cstdint>
#include <string>

#include "ConvertWorker.h"

namespace dictconv::window {

class TForm1;

// Runs one conversion of the core on a QThread. The names are taken from the
// window when the object is made, so later edits of the fields do not reach
// it; each notification is also signalled on the worker as it is queued.
// requestInterruption() counts as a stop request.
class TConvertThread : public QThread, public TConvertWorker {
    Q_OBJECT

public:
    // Takes the dictionary name, then the word list name, from form.
    explicit TConvertThread(TForm1& form);
    // Stops a conversion still running and waits for it.
    ~TConvertThread() override;

    void Start() override { start(); }
    void Join() override { wait(); }
    void RequestStop() override;
    bool StopRequested() const override;

signals:
    // Made on the worker for each notification queued.
    void StatusChanged(const QString& text);
    void ProgressChanged(int percent);

protected:
    void run() override { Run(); }
    void StatusQueued(const std::string& text) override;
    void ProgressQueued(std::int32_t percent) override;
};

}  // namespace dictconv::window
