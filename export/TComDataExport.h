#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "depreciation/Date.h"
#include "depreciation/TACCINF.h"
#include "export/TIntermediateFileTarget.h"
#include "export/TXmlSaveDoc.h"

namespace rendo {

// What every intermediate-file export has in common: which export it is
// (business prefix and format code), which accounting product produced the
// file (name and version of the installed product), the linkage settings
// shared with the tax-return program ("Soranis.ini"), and the first two parts
// of the file, the SYSTEM header and the BASIC node. The body is written by
// ExportData, which the concrete export supplies.
//
// The wizard creates one export at start-up and keeps it for the whole run;
// it reads the identity fields, fills the dataset fields when a dataset is
// chosen, and asks for the file on finish. Destroying the export writes the
// linkage settings back.
class TComDataExport {
public:
    // `exportFile` and `launchMode` are the fourth and third values of the
    // command line (empty and 0 when the program was started by hand). Reads
    // the application information from the framework settings (HomeDir,
    // ProductRegKey, ProductRegWord), the installed product from the
    // registry and the linkage settings file.
    TComDataExport(std::string exportFile, int launchMode);
    // Writes the linkage settings when this run made a file (the client and
    // its file together); a failure is reported on standard error and never
    // thrown, as the export goes away with the main window.
    virtual ~TComDataExport();
    TComDataExport(const TComDataExport&) = delete;
    TComDataExport& operator=(const TComDataExport&) = delete;

    // Reads DATA, KOMONSAKI and (only when LaunchMode is 0) EXPORTFILE of the
    // prefix's section, EXPORTFILE into ExportFile; a missing file or key gives an empty text.
    // Throws platform::IniError when the file exists but cannot be read.
    void LoadTargetSettings();
    // Writes the same keys, creating folder, file and section when needed;
    // EXPORTFILE is the last file that SaveToExportFile created. A value
    // that the file cannot hold faithfully (StorableInSettings) is left out,
    // and KOMONSAKI and EXPORTFILE are left out together (one never names
    // the other's client): the keys left out are returned. Throws platform::IniError when the file
    // cannot be written.
    std::vector<std::string> SaveTargetSettings() const;
    // Whether a text is stored in the settings file as it is: no control
    // character (a line break would start a key of its own) and every
    // character in code page 932, read back the same.
    static bool StorableInSettings(std::string_view text);
    // A run that only looks (a preview) leaves the linkage settings file as it
    // found it: the destructor then writes nothing.
    void LeaveTargetSettingsAsTheyAre() { m_leaveTargetSettings = true; }

    // The REPORT document element and its SYSTEM header.
    void SetSystemNode(TXmlSaveDoc& doc) const;
    // The BASIC node after SYSTEM. Throws EDataExportError (code 256) for a
    // format code and function id that have no BASIC layout.
    void SetBasicNode(TXmlSaveDoc& doc) const;
    // Appends the data body after BASIC.
    virtual void ExportData(TXmlSaveDoc& doc) = 0;

    // The folders that the intermediate file never goes into: the
    // installation's data folder, the system data folder and the chosen
    // dataset's folder.
    std::vector<std::string> ProtectedFolders() const;
    // Writes the document to ExportFile when the output rule of
    // TIntermediateFileTarget allows it (a link is written through to its
    // target), and remembers the path as the last file created, which the
    // linkage settings keep. Throws EDataExportError (kTargetRefused) for a
    // refused path; a failure of the file itself passes through. A document
    // streamed by StreamToExportFile is completed and put in place.
    void SaveToExportFile(TXmlSaveDoc& doc);
    // Has the document written to ExportFile while it is built
    // (TXmlSaveDoc::StreamTo), under the same rule; SaveToExportFile then
    // completes it. Call before anything is added to the document.
    void StreamToExportFile(TXmlSaveDoc& doc) const;

    // Takes the chosen dataset's particulars, as the wizard does when the
    // dataset page is left: client name, fiscal year and period, closing day,
    // kind of data, kind of income and the depreciation rounding mode.
    void TakeDatasetBasics(const TACCINF& basics);
    // Whose file this export makes: the client and period of the chosen
    // dataset, as its BASIC part will name them.
    TIntermediateFileTarget::TOwner FileOwner() const;

    // A string value of the accounting product's registry key for one major
    // version: among the sub-keys of the key ProductRegKey, walked from the
    // last to the first, the first whose lower-case name contains the product
    // word in lower case followed by the two-digit major version ("10").
    // Empty when the key, a matching sub-key or the value is missing.
    static std::string ReadProductRegValue(int majorVersion, std::string_view valueName);
    // The folder exists afterwards, made with every missing parent; a bare
    // root is never made.
    static bool EnsureFolder(std::string_view folder);
    // The section of the linkage settings file that belongs to a business
    // prefix; empty for a prefix outside the family.
    static std::string SettingsSectionOf(std::string_view businessPrefix);
    // Which datasets the data selection offers: 2 individuals only (a prefix
    // with "ST"), 0 for "SY", otherwise 1.
    static int DataSelectKindOf(std::string_view businessPrefix);

    // Identity, set by the constructor.
    std::string DataDir;  // common application-data folder + the product's HomeDir
    std::string IniDir;   // DataDir + "ini": the folder of Soranis.ini
    std::string Caption;
    std::string TargetName;
    std::string BusinessPrefix;
    int LaunchMode = 0;
    std::string FormatCode;
    int FormatVersion = 0;
    int FunctionId = 0;
    std::string ConnectedProgramVer;
    std::string ProgramName;  // "Product" of the installed accounting product
    std::string ProgramVer;   // "Version" of the same
    std::string RequiredProgramVer;
    // From the settings file, then the company name of the chosen dataset.
    std::string KomonsakiName;
    // The chosen dataset, filled by the wizard.
    int FiscalYearNo = 0;
    Date PeriodFrom = kNoDate;
    Date PeriodTo = kNoDate;
    int ClosingDay = 99;
    int SyotokuSyurui = 0;    // 1 business, 2 other, 3 real estate, 4 agriculture
    int HasuuMode = 0;        // SDAI_HASUU1: 0 truncate, 1 half away from zero, 2 up
    std::string DataSetting;  // DATA of the settings file, written back unchanged
    int DataType = 0;         // 1 corporation, 2 individual
    int CodeType = 0;         // 1 general, 2 real estate, 3 clinic, 4 agriculture
    std::string ExportFile;   // full path of the intermediate file
    int DataSelectKind = 0;
    std::string DataVerMajor;

private:
    // ExportFile as TIntermediateFileTarget writes it; throws EDataExportError
    // (kTargetRefused) for a refused path.
    std::string AcceptedWritePath() const;
    std::string settingsFile() const;

    // EXPORTFILE as the settings file holds it: the last file created by
    // hand. A path that was only typed or refused is never stored.
    std::string m_createdExportFile;
    // Whether this run made a file: only then are the settings written.
    bool m_fileCreated = false;
    bool m_leaveTargetSettings = false;
};

}  // namespace rendo
