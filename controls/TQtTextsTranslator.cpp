/*
 * Answers Qt's translation lookups from a fixed table of file-icon-provider words, matching
 * context and source text exactly; any other text gets an empty answer, which Qt treats as no
 * translation.
 */
#include "controls/TQtTextsTranslator.h"

#include <cstring>

namespace rendo {

namespace {

struct TText {
    const char* context;
    const char* source;
    const char* japanese;
};

// The words as Japanese file managers show them.
constexpr TText kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダー"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
};

}  // namespace

QString TQtTextsTranslator::translate(const char* context, const char* sourceText,
                                      const char* /*disambiguation*/, int /*n*/) const {
    // A null context or source text cannot match any entry, so it gets the same empty answer as an
    // unknown word.
    if (!context || !sourceText) {
        return {};
    }
    for (const TText& text : kTexts) {
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0) {
            return QString::fromUtf8(text.japanese);
        }
    }
    return {};
}

}  // namespace rendo
