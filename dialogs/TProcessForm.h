#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "data/DataModuleHooks.h"
#include "dialogs/IProcessForm.h"

namespace rendo {

// The form side of the launcher's contract, shared by every processing form:
// the parameters (SyoriType, FormStyle, ManualFree), the modal and modeless
// runs, the refusal while other processings are open and the failed-creation
// message. A form frees itself when it closes unless "ManualFree=1".
class TProcessForm : public QDialog, public IProcessForm {
    Q_OBJECT
public:
    enum class TFormStyle { MdiChild = 0, MdiForm = 1, Normal = 2, StayOnTop = 3 };

    // `openProcessCount` answers how many processings other than the menu are open.
    explicit TProcessForm(TOpenProcessCountHook openProcessCount, QWidget* parent = nullptr);

    void SetParams(const std::vector<std::string>& lines) override;
    int Execute(bool modal) override;

    const std::vector<std::string>& Params() const { return m_params; }
    // The value of the first line with that key (letter case ignored), "" when none.
    std::string Param(const std::string& key) const;
    int SyoriType() const { return m_syoriType; }
    TFormStyle FormStyle() const { return m_formStyle; }
    bool ManualFree() const { return m_manualFree; }

protected:
    // Set by a form that may run while other processings are open.
    bool m_skipOpenProcessCheck = false;
    // Set by a form whose creation failed.
    bool m_initFailed = false;
    // The form prepares its contents before it is shown.
    virtual void PrepareContents() {}

private:
    TOpenProcessCountHook m_openProcessCount;
    std::vector<std::string> m_params;
    int m_syoriType = 0;
    TFormStyle m_formStyle = TFormStyle::MdiChild;
    bool m_manualFree = false;
};

}  // namespace rendo
