/*
 * Turns a QStackedWidget into a wizard whose pages are found by object name. The form's two
 * buttons are wired to NextAction and BackAction, and the header and info labels are filled from
 * caption lists indexed by page. NextAction asks OnNextClicking first, then either advances or
 * reports a press on the last page as final through OnNextClick. BackAction steps back and hides
 * Back on the first page.
 */
#include "controls/TxWizard.h"

#include <QAbstractButton>
#include <QLabel>

namespace rendo {

TxWizard::TxWizard(QWidget* parent) : QStackedWidget(parent) {}

void TxWizard::AddPage(QWidget* page) {
    addWidget(page);
}

QStringList TxWizard::Pages() const {
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        names << widget(i)->objectName();
    }
    return names;
}

QWidget* TxWizard::Page(const QString& name) const {
    for (int i = 0; i < count(); ++i) {
        // When names repeat, the first page in order is found, so DeletePage removes only that
        // one.
        if (widget(i)->objectName() == name) {
            return widget(i);
        }
    }
    return nullptr;
}

bool TxWizard::DeletePage(const QString& name) {
    QWidget* page = Page(name);
    if (!page) {
        return false;
    }
    removeWidget(page);
    // removeWidget does not free the page, so it is deleted here, and any pointer got from Page
    // for it is no longer valid.
    delete page;
    return true;
}

QString TxWizard::ActivePage() const {
    return currentWidget() ? currentWidget()->objectName() : QString();
}

void TxWizard::SetBackButton(QAbstractButton* button) {
    // The old button is disconnected so that its clicks no longer drive this wizard.
    if (m_back) {
        disconnect(m_back, nullptr, this, nullptr);
    }
    m_back = button;
    if (!button) {
        return;
    }
    connect(button, &QAbstractButton::clicked, this, [this, button] { BackAction(button); });
    button->hide();
    button->setText(BackButtonCap);
}

void TxWizard::SetNextButton(QAbstractButton* button) {
    if (m_next) {
        disconnect(m_next, nullptr, this, nullptr);
    }
    m_next = button;
    if (!button) {
        return;
    }
    connect(button, &QAbstractButton::clicked, this, [this, button] { NextAction(button); });
    // The caption depends on the page count when the button is assigned; with a single page, Next
    // finishes at once.
    button->setText(count() == 1 ? NextButtonFinCap : NextButtonCap);
}

void TxWizard::SetLblHeader(QLabel* label) {
    m_lblHeader = label;
    showCaptions();
}

void TxWizard::SetLblInfo(QLabel* label) {
    m_lblInfo = label;
    showCaptions();
}

// Pages without a line leave their label as it is.
void TxWizard::showCaptions() {
    // PageIndex is -1 when there are no pages, and the range checks then leave both labels alone.
    const int index = PageIndex();
    if (m_lblHeader && index >= 0 && index < m_header.size()) {
        m_lblHeader->setText(m_header.at(index));
    }
    if (m_lblInfo && index >= 0 && index < m_info.size()) {
        m_lblInfo->setText(m_info.at(index));
    }
}

void TxWizard::NextAction(QObject* sender) {
    const int pages = count();
    const int noted = PageIndex();
    bool finalState = false;
    bool allowChange = true;
    // FinalState is always false here: the event comes before the final
    // state is worked out.
    if (OnNextClicking) {
        OnNextClicking(sender, false, allowChange);
    }
    if (!allowChange) {
        return;
    }
    // On the last page the wizard does not move and the press is final; with 3 pages at index 2,
    // finalState becomes true.
    if (pages == 1 || noted == pages - 1) {
        finalState = true;
    } else {
        SetPageIndex(noted + 1);
        showCaptions();
        if (m_back) {
            m_back->show();
        }
    }
    // Moving from index 1 to 2 of 3 pages gives Next its finishing caption here.
    if (m_next && PageIndex() == count() - 1) {
        m_next->setText(NextButtonFinCap);
    }
    if (OnNextClick) {
        OnNextClick(sender, finalState);
    }
}

void TxWizard::BackAction(QObject* sender) {
    const int pages = count();
    // On the first page nothing moves; Back is only hidden.
    if (pages == 1 || PageIndex() == 0) {
        if (m_back) {
            m_back->hide();
        }
    } else {
        SetPageIndex(PageIndex() - 1);
        showCaptions();
        if (m_next) {
            m_next->setText(NextButtonCap);
        }
    }
    // After stepping back to index 0, Back is hidden because there is nothing before it.
    if (PageIndex() == 0 && pages > 1 && m_back) {
        m_back->hide();
    }
    if (OnBackClick) {
        OnBackClick(sender);
    }
}

}  // namespace rendo
