#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace rendo {

// Picks the server computer. Without a Windows network to browse, the list
// holds what this machine can name: the host names of its local name
// resolution file (/etc/hosts) and the server chosen before.
class TServerComputerBox : public QDialog {
    Q_OBJECT
public:
    TServerComputerBox(const QStringList& hosts, const QString& current, QWidget* parent = nullptr);

    QString SelectedHost() const;

    // The names of a hosts file (every name after the address, comments
    // left out, each once, in file order) with `previous` first when it is
    // not among them.
    static QStringList HostNames(const QString& hostsFile, const QString& previous);

private:
    QListWidget* m_list;
};

}  // namespace rendo
