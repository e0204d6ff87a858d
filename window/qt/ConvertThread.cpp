// The Qt window's worker thread.
#include "ConvertThread.h"

#include "ConvertForm.h"
#include "QtText.h"

namespace dictconv::window {

TConvertThread::TConvertThread(TForm1& form) : QThread(&form), TConvertWorker(form.Core()) {
    setObjectName(QStringLiteral("ConvertThread"));
}

TConvertThread::~TConvertThread() {
    TConvertThread::RequestStop();
    // Waits while this class's overrides, which the running conversion calls, still exist;
    // destroying a QThread that is still running would end the program. For a thread never
    // started, wait() returns at once.
    wait();
}

void TConvertThread::RequestStop() {
    TConvertWorker::RequestStop();
    requestInterruption();
}

bool TConvertThread::StopRequested() const { return TConvertWorker::StopRequested() || isInterruptionRequested(); }

// With Qt's default connection, a receiver living in another thread gets this through its own
// event loop.
void TConvertThread::StatusQueued(const std::string& text) { emit StatusChanged(FromStatusText(text)); }

void TConvertThread::ProgressQueued(std::int32_t percent) { emit ProgressChanged(percent); }

}  // namespace dictconv::window
