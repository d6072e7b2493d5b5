#pragma once

#include <string>

#include "app/TAppInfo.h"
#include "tools/TSampleDataset.h"

namespace rendo {

// Where a sample installation goes.
struct TSampleLayout {
    // The installation's data folder (<common application data>/<HomeDir>):
    // environment file, ini, log and temp folders, and (stand-alone) the
    // databases under data/.
    std::string dataDir;
    // The machine's registry file to write (the installed accounting product).
    std::string registryFile;
    // A client/server installation keeps its databases on a database server:
    // its address ("127.0.0.1/3059") and the server's own path of the data
    // folder. Empty: stand-alone, embedded.
    std::string serverAddress;
    std::string serverDataDir;
    // The catalogue's datasets; false: none, for a bench that lists only the
    // datasets it adds itself.
    bool catalogue = true;
};

// Builds a sample installation of the accounting product from the schema
// files, the same way for the demonstration run and for the tests: data
// folder, environment file, registry file, system database with operators,
// eras and the data list, and (unless the layout says otherwise) the datasets
// of the catalogue.
class TSampleInstallation {
public:
    // Job level 9. Codes up to 9 are never operators' codes: the logon
    // refuses them before it asks the database.
    static constexpr int kAdminLogin = 99;
    static constexpr const char* kAdminPassword = "kanri";
    static constexpr int kOperatorLogin = 12;  // rights from the dataset's licence
    static constexpr const char* kOperatorPassword = "tanto";
    static constexpr const char* kProductVersion = "10.2.0";

    explicit TSampleInstallation(TSampleLayout layout);

    // False when the installation is there already (its system database
    // exists); nothing is changed then. Throws on any failure.
    bool Build();

    // The universal name under which the sample share is known.
    static constexpr const char* kShareName = "//rendo-sample/share";

    // The folder of the system database and of a dataset, as the
    // installation names them (server paths for a client/server one).
    std::string SystemDataDir() const;
    std::string DatasetFolder(int rec) const;
    // Where a dataset's files are (a shared one: on the share) and the path
    // its list row names (a shared one: the universal name).
    std::string DatasetFolder(const TSampleDataset& dataset) const;
    std::string ListedPath(const TSampleDataset& dataset) const;
    // A stand-alone installation's share: a folder beside data/ that the
    // mount file (mountinfo lines, for $RENDO_MOUNTINFO) shows as the Samba
    // share kShareName.
    std::string ShareDir() const;
    std::string MountInfoFile() const;

    // Adds one dataset (data-list row, database and ledger) to a built
    // installation.
    void AddDataset(const TSampleDataset& dataset);

private:
    std::string databaseName(const std::string& folder, const std::string& file) const;
    void writeEnvironmentFile() const;
    void writeRegistryFile() const;
    void createSystemDatabase() const;
    void createDataset(const TSampleDataset& dataset) const;
    void listDataset(const TSampleDataset& dataset) const;
    void writeMountInfo() const;
    void writeShareInformation(const TSampleDataset& dataset) const;
    bool onShare(const TSampleDataset& dataset) const;

    TSampleLayout m_layout;
    std::string m_user;
    std::string m_password;
    TAppInfo m_info;  // the application information shipped beside the programs
};

}  // namespace rendo
