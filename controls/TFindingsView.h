#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rendo {

// What the computation found in a ledger, in a window of any size: a
// headline (how many assets, what to do) above a scrollable, read-only view of
// every line, and a button that saves the whole list as a text file. A ledger
// computed by other rules may name thousands of assets; the view keeps its
// height whatever the count, so that the window's buttons stay on the screen.
class TFindingsView : public QWidget {
    Q_OBJECT
public:
    explicit TFindingsView(QWidget* parent = nullptr);

    // Empty texts hide the view.
    void SetFindings(const QString& headline, const QString& list);
    QString Headline() const;
    QString List() const;
    // The name the save dialog proposes (without folder).
    void SetProposedFileName(const QString& name) { m_proposedName = name; }

    QLabel* HeadlineLabel() const { return m_headline; }
    QPlainTextEdit* ListView() const { return m_list; }
    QPushButton* SaveButton() const { return m_save; }

    // Writes the headline and the whole list to `path` (code page 932, as
    // every text file of the program); false, with a message, when it cannot.
    bool SaveTo(const QString& path) const;

private:
    void saveClicked();

    QLabel* m_headline = nullptr;
    QPlainTextEdit* m_list = nullptr;
    QPushButton* m_save = nullptr;
    QString m_proposedName;
};

}  // namespace rendo
