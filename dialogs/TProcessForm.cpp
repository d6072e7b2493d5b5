/*
 * Implements the form side of the launch contract. SetParams reads key=value lines into SyoriType,
 * FormStyle and ManualFree, and from them sets the stay-on-top flag and whether the form frees
 * itself on close. Execute then runs the form modeless or modal. A modal run first asks the
 * open-process hook and checks m_initFailed, and refuses with a message when either applies.
 * PrepareContents runs just before the form is shown in both kinds of run, so subclasses can fill
 * their widgets there once the parameters are known.
 */
#include "dialogs/TProcessForm.h"

#include <QGuiApplication>

#include "platform/MessageDialog.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {
constexpr const char* kOthersOpen =
    "メニュー以外の処理が開いています。\n全ての処理を閉じてから処理を実行してください。";
}  // namespace

TProcessForm::TProcessForm(TOpenProcessCountHook openProcessCount, QWidget* parent)
    : QDialog(parent), m_openProcessCount(std::move(openProcessCount)) {
    // The form frees itself on close by default. SetParams turns this off only for ManualFree=1,
    // so a form that never receives parameters still frees itself.
    setAttribute(Qt::WA_DeleteOnClose, true);
}

std::string TProcessForm::Param(const std::string& key) const {
    for (const std::string& line : m_params) {
        const std::size_t eq = line.find('=');
        // Only the text before the first '=' is the key, so "A=b=c" gives "b=c" for key A. Lines
        // without '=' are skipped.
        if (eq != std::string::npos && platform::equalsIgnoreCase(line.substr(0, eq), key)) {
            return line.substr(eq + 1);
        }
    }
    return {};
}

void TProcessForm::SetParams(const std::vector<std::string>& lines) {
    m_params = lines;
    // A missing, unparsable or negative SyoriType keeps the value already held, which is 0 at
    // first.
    if (const auto type = platform::parseInteger(Param("SyoriType")); type && *type >= 0) {
        m_syoriType = int(*type);
    }
    const auto style = platform::parseInteger(Param("FormStyle"));
    // A missing or unparsable FormStyle counts as 0 (MdiChild). Any number other than 0, 1 or 2,
    // such as 7 or -1, gives StayOnTop.
    switch (style.value_or(0)) {
        case 0:
            m_formStyle = TFormStyle::MdiChild;
            break;
        case 1:
            m_formStyle = TFormStyle::MdiForm;
            break;
        case 2:
            m_formStyle = TFormStyle::Normal;
            break;
        default:
            m_formStyle = TFormStyle::StayOnTop;
            break;
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, m_formStyle == TFormStyle::StayOnTop);
    m_manualFree = Param("ManualFree") == "1";
    // Only the exact text "1" keeps the form alive after it closes, and its owner must then delete
    // it.
    setAttribute(Qt::WA_DeleteOnClose, !m_manualFree);
}

int TProcessForm::Execute(bool modal) {
    // The form shows with the normal cursor over the launcher's busy one.
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    }
    if (!modal) {
        PrepareContents();
        show();
        // A modeless run reports 1 at once and skips both the open-process check and the
        // m_initFailed check.
        return 1;
    }
    auto refuse = [this](const std::string& text, platform::MsgType type) {
        platform::showMessage(text, type, platform::MsgButtons::Ok);
        if (!m_manualFree) {
            // The form is still inside its own method here, so its deletion is deferred to the
            // event loop.
            deleteLater();
        }
        return -1;
    };
    // The framework's question (request 10): how many other processings are open.
    if (!m_skipOpenProcessCheck && m_openProcessCount && m_openProcessCount() > 0) {
        return refuse(kOthersOpen, platform::MsgType::Warning);
    }
    if (m_initFailed) {
        return refuse(
            windowTitle().toStdString() + "画面の初期化に失敗しました。\n処理を終了します。",
            platform::MsgType::Error);
    }
    PrepareContents();
    // Accept maps to 1 and any other close maps to 2, which keeps -1 for refusals only.
    return exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace rendo
