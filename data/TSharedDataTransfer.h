#pragma once

#include <string>
#include <vector>

#include "data/TDataListRec.h"

namespace rendo {

namespace platform {
class MountTable;
}

class TDM;
class TDataSentakuListCtl;

// The road of a shared dataset of a stand-alone installation: received from
// its share into the local working folder (<SysDataDir>/%.4d of its row),
// worked on here, and sent back. The list rows record who holds it
// (KYOYULOCK); the share's information file records it for the other
// installations.
class TSharedDataTransfer {
public:
    TSharedDataTransfer(TDataSentakuListCtl& list, TDM& dm, const platform::MountTable& mounts);

    // 1 received, 0 not received, -1 refused (damaged, in use elsewhere, or
    // local work kept).
    int Receive(TDataSentakuRec& rec, bool quiet);
    // Why the last Receive refused (-1), one line per text.
    const std::vector<std::string>& LastRefusal() const { return m_lastRefusal; }
    // 1 sent, 0 not sent.
    int Send(TDataSentakuRec& rec, bool quiet);

private:
    void writeSharedChildren(TDataSentakuRec& rec, bool& damaged);

    TDataSentakuListCtl& m_list;
    TDM& m_dm;
    const platform::MountTable& m_mounts;
    std::vector<std::string> m_lastRefusal;
};

}  // namespace rendo
