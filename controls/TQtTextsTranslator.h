#pragma once

#include <QTranslator>

namespace rendo {

// The words of Qt's own dialogs that its Japanese translation (qtbase_ja of
// Qt 6.4) leaves in English: the kinds of entry that the file dialog lists
// ("Folder", "Drive", ...). Installed after the qtbase translation.
class TQtTextsTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

}  // namespace rendo
