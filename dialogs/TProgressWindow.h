#pragma once

#include <QString>

#include "controls/TxAnimeProgressDialog.h"

class QWidget;

namespace rendo {

// The animated progress window ("progress.avi" of the program folder) over a
// dialog for as long as this object lives; the work runs on the caller's
// thread and keeps the window alive through Cancelled().
class TProgressWindow {
public:
    TProgressWindow(QWidget* owner, const QString& caption, const QString& text, bool cancel);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    void SetText(const QString& text);
    // Processes the pending events; true once the user pressed Cancel.
    bool Cancelled();

private:
    TxAnimeProgressDialog m_dialog;
};

}  // namespace rendo
