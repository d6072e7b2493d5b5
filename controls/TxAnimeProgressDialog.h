#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include "controls/TAviAnimation.h"

class QLabel;
class QPushButton;
class QTimer;

namespace rendo {

enum class TxLabelPosition { xlpRight, xlpBottom };

// The small window of the progress dialog, built anew for every showing.
class TxProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TxProgressForm(QWidget* owner);

    QLabel* Animate() const { return m_animate; }
    QLabel* Label() const { return m_label; }
    QPushButton* CancelButton() const { return m_cancel; }

    void Build(TxLabelPosition position, bool cancelButton);
    void SetAnimation(const TAviAnimation& animation);
    void SetAnimationActive(bool active);
    bool AnimationActive() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nextFrame();

    QLabel* m_animate = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    TAviAnimation m_animation;
    int m_frame = 0;
};

// Puts up a small window with a caption, a looping animation and one line of
// text while long work runs on the user-interface thread. Without OnShow the
// window is modeless and the owner window is disabled until CloseProgress;
// with OnShow the window is modal, OnShow does the work and the window closes
// when it returns (an error of OnShow reaches the caller of ShowProgress after
// the window has closed).
class TxAnimeProgressDialog : public QObject {
    Q_OBJECT
public:
    explicit TxAnimeProgressDialog(QObject* owner = nullptr);
    ~TxAnimeProgressDialog() override;

    // The window while it exists (null otherwise).
    QWidget* Handle() const { return m_form; }
    // The window to centre on and disable when no owner form is given.
    QPointer<QWidget> ParentHandle;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString InfoLabel() const { return m_info; }
    void SetInfoLabel(const QString& text);
    TxLabelPosition LabelPosition = TxLabelPosition::xlpRight;
    QString AviFile() const { return m_aviFile; }
    // A name whose file does not exist is dropped while the window is shown
    // (and when it is built).
    void SetAviFile(const QString& path);
    bool AnimeActive() const;
    void SetAnimeActive(bool active) { SetAnimation(active); }
    bool CancelBtnShow = true;
    bool CancelRequested() const { return m_cancelRequested; }

    std::function<void(QObject* sender)> OnShow;
    // When the window has gone (the work ended); the user cannot close it.
    std::function<void(QObject* sender)> OnClose;

    void ShowProgress(QWidget* owner);
    void CloseProgress();
    void SetAnimation(bool on);

    // Why the animation file gave no animation ("" when it did or none was set).
    const QString& AnimationError() const { return m_animationError; }

    static constexpr int kClientWidth = 380;
    static constexpr int kClientHeight = 100;

private:
    void loadAnimation();
    void waitForPaint();

    QString m_caption;
    QString m_info;
    QString m_aviFile;
    QString m_animationError;
    QPointer<TxProgressForm> m_form;
    QPointer<QWidget> m_disabled;  // the parent window this dialog disabled
    bool m_shown = false;
    bool m_cancelRequested = false;
};

}  // namespace rendo
