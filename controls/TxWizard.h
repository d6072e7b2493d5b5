#pragma once

#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLabel;

namespace rendo {

// A page container that turns named pages into a wizard driven by two push
// buttons that belong to the form. The control takes over their clicks, moves
// between pages, shows and hides Back, gives Next its finishing caption on
// the last page and asks the form, through the events, whether a page may be
// left and what the last press means. Pages are named by their object names
// ("page1", ...); deleting a name removes that page, the others keep their
// order.
class TxWizard : public QStackedWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TNextClickingEvent =
        std::function<void(QObject* sender, bool finalState, bool& allowChange)>;
    using TNextClickEvent = std::function<void(QObject* sender, bool finalState)>;

    explicit TxWizard(QWidget* parent = nullptr);

    // Appends a page under its object name.
    void AddPage(QWidget* page);
    // The page names in their order.
    QStringList Pages() const;
    // Removes (and frees) the page of that name; false when there is none.
    bool DeletePage(const QString& name);
    QWidget* Page(const QString& name) const;

    int PageIndex() const { return currentIndex(); }
    // Moves to a page (the notebook's page change; no event of the wizard).
    void SetPageIndex(int index) { setCurrentIndex(index); }
    QString ActivePage() const;

    QString NextButtonCap = QStringLiteral("次へ(&N) >");
    QString NextButtonFinCap = QStringLiteral("完了(&F)");
    QString BackButtonCap = QStringLiteral("< 戻る(&B)");

    // The form's buttons and labels (not owned). Assigning the Back button
    // hides it; assigning Next gives it the caption for the current page count.
    void SetBackButton(QAbstractButton* button);
    void SetNextButton(QAbstractButton* button);
    void SetLblHeader(QLabel* label);
    void SetLblInfo(QLabel* label);
    QAbstractButton* BackButton() const { return m_back; }
    QAbstractButton* NextButton() const { return m_next; }

    // One line per page index; assigning copies the lines.
    void SetHeaderCaption(const QStringList& lines) { m_header = lines; }
    void SetInfoCaption(const QStringList& lines) { m_info = lines; }
    const QStringList& HeaderCaption() const { return m_header; }
    const QStringList& InfoCaption() const { return m_info; }

    TNotifyEvent OnBackClick;
    TNextClickingEvent OnNextClicking;
    TNextClickEvent OnNextClick;

    // The actions behind the buttons' clicks.
    void NextAction(QObject* sender);
    void BackAction(QObject* sender);

private:
    void showCaptions();

    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_next = nullptr;
    QLabel* m_lblHeader = nullptr;
    QLabel* m_lblInfo = nullptr;
    QStringList m_header;
    QStringList m_info;
};

}  // namespace rendo
