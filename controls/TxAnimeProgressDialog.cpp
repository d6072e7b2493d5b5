#include "controls/TxAnimeProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

namespace rendo {

namespace {
constexpr int kAnimationSide = 32;
}

TxProgressForm::TxProgressForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TxProgressForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_animate = new QLabel(this);
    m_animate->setObjectName(QStringLiteral("Animate"));
    m_animate->setFixedSize(kAnimationSide, kAnimationSide);
    m_animate->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("InfoLabel"));
    m_label->setFixedWidth(300);
    m_label->setTextFormat(Qt::PlainText);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TxProgressForm::nextFrame);
}

// Laid out with layouts around the places of the original window: the
// animation at the left, the text to its right or below it, the cancel
// button (when there is one) centred at the bottom; without the button the
// contents are centred vertically.
void TxProgressForm::Build(TxLabelPosition position, bool cancelButton) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 10);
    outer->addStretch(1);
    if (position == TxLabelPosition::xlpRight) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(m_animate, 0, Qt::AlignVCenter);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        row->addStretch(1);
        outer->addLayout(row);
    } else {
        outer->addWidget(m_animate, 0, Qt::AlignLeft);
        outer->addWidget(m_label, 0, Qt::AlignLeft);
    }
    outer->addStretch(1);
    if (cancelButton) {
        m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
        m_cancel->setObjectName(QStringLiteral("CancelButton"));
        m_cancel->setMinimumWidth(76);
        outer->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    setFixedSize(TxAnimeProgressDialog::kClientWidth, TxAnimeProgressDialog::kClientHeight);
}

void TxProgressForm::SetAnimation(const TAviAnimation& animation) {
    m_animation = animation;
    m_frame = 0;
    if (m_animation.IsEmpty()) {
        m_timer->stop();
        m_animate->clear();
        return;
    }
    m_animate->setPixmap(QPixmap::fromImage(m_animation.Frames().front()));
    m_timer->setInterval(m_animation.FrameIntervalMs());
}

void TxProgressForm::SetAnimationActive(bool active) {
    if (active && !m_animation.IsEmpty()) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

bool TxProgressForm::AnimationActive() const {
    return m_timer->isActive();
}

void TxProgressForm::nextFrame() {
    if (m_animation.IsEmpty()) {
        return;
    }
    m_frame = (m_frame + 1) % m_animation.Frames().size();
    m_animate->setPixmap(QPixmap::fromImage(m_animation.Frames().at(m_frame)));
}

// The work goes on whatever the window manager is asked (its close button,
// Alt+F4): the window closes when the work ends. Where there is a cancel
// button, a close request is that button.
void TxProgressForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (m_cancel && m_cancel->isEnabled()) {
        m_cancel->click();
    }
}

// Escape would close the window under the work that it stands for.
void TxProgressForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

TxAnimeProgressDialog::TxAnimeProgressDialog(QObject* owner) : QObject(owner) {}

TxAnimeProgressDialog::~TxAnimeProgressDialog() {
    CloseProgress();
}

void TxAnimeProgressDialog::SetCaption(const QString& caption) {
    m_caption = caption;
    if (m_form) {
        m_form->setWindowTitle(caption);
    }
}

void TxAnimeProgressDialog::SetInfoLabel(const QString& text) {
    m_info = text;
    if (m_form) {
        m_form->Label()->setText(text);
        m_form->repaint();
        QThread::msleep(1);
    }
}

void TxAnimeProgressDialog::SetAviFile(const QString& path) {
    m_aviFile = path;
    if (m_form) {
        loadAnimation();
        m_form->SetAnimationActive(true);
    }
}

bool TxAnimeProgressDialog::AnimeActive() const {
    return m_form && m_form->AnimationActive();
}

void TxAnimeProgressDialog::loadAnimation() {
    m_animationError.clear();
    if (!m_aviFile.isEmpty() && !QFileInfo::exists(m_aviFile)) {
        m_aviFile.clear();
    }
    TAviAnimation animation;
    if (!m_aviFile.isEmpty()) {
        animation = TAviAnimation::Load(m_aviFile);
        if (animation.IsEmpty()) {
            // A damaged animation costs the window its animation, nothing more.
            m_animationError = animation.Error();
            std::fprintf(stderr, "%s\n", m_animationError.toLocal8Bit().constData());
        }
    }
    m_form->SetAnimation(animation);
}

void TxAnimeProgressDialog::SetAnimation(bool on) {
    if (!m_form) {
        return;
    }
    m_form->SetAnimationActive(on);
    m_form->repaint();
}

void TxAnimeProgressDialog::ShowProgress(QWidget* owner) {
    CloseProgress();
    QWidget* parent = owner ? owner->window() : ParentHandle.data();
    if (parent && !parent->isVisible()) {
        parent = nullptr;  // no placement to read
    }
    m_cancelRequested = false;
    // Not a child of the parent: disabling the parent would disable it too.
    // The parent is its transient parent instead, so it stays above it.
    m_form = new TxProgressForm(nullptr);
    if (parent) {
        m_form->setFont(parent->font());
        m_form->winId();
        if (m_form->windowHandle() && parent->windowHandle()) {
            m_form->windowHandle()->setTransientParent(parent->windowHandle());
        }
    }
    m_form->setWindowTitle(m_caption);
    m_form->Build(LabelPosition, CancelBtnShow);
    m_form->Label()->setText(m_info);
    if (QPushButton* cancel = m_form->CancelButton()) {
        connect(cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    }
    loadAnimation();
    m_form->SetAnimationActive(true);
    m_shown = true;

    const QRect screen = (parent && parent->screen() ? parent->screen() : qApp->primaryScreen())
                             ->availableGeometry();
    QRect place(QPoint(0, 0), m_form->size());
    place.moveCenter(screen.center());

    if (OnShow) {
        m_form->setWindowModality(Qt::ApplicationModal);
        m_form->move(place.topLeft());
        std::exception_ptr failure;
        QTimer::singleShot(0, m_form, [this, &failure] {
            try {
                OnShow(this);
            } catch (...) {
                failure = std::current_exception();
            }
            if (m_form) {
                m_form->accept();
            }
        });
        m_form->exec();
        m_shown = false;
        delete m_form.data();
        if (OnClose) {
            OnClose(this);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        return;
    }
    if (parent) {
        const QRect over = parent->frameGeometry();
        if (over.isEmpty()) {
            m_form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        } else {
            place.moveCenter(over.center());
        }
        m_form->move(place.topLeft());
        // Only a window this dialog disabled is enabled again when it
        // closes; one disabled for another reason stays so.
        if (parent->isEnabled()) {
            parent->setEnabled(false);
            m_disabled = parent;
        }
        m_form->show();
    } else {
        m_form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_form->move(place.topLeft());
        m_form->show();
    }
    waitForPaint();
}

// The window is painted before the work starts.
void TxAnimeProgressDialog::waitForPaint() {
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 50) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
}

void TxAnimeProgressDialog::CloseProgress() {
    if (m_disabled) {
        m_disabled->setEnabled(true);
        m_disabled = nullptr;
    }
    m_shown = false;
    if (m_form) {
        delete m_form.data();
        if (OnClose) {
            OnClose(this);
        }
    }
}

}  // namespace rendo
