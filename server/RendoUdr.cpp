// The server routines of the system database, loaded by the Firebird UDR engine
// (embedded in the program's process, or in the database server). Declared in
// schema/hmaccdef.sql as EXTERNAL NAME 'rendo_udr!<entry>'.

#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>
#include <iberror.h>

#include <string>
#include <string_view>

#include "server/DataFolderGuard.h"
#include "server/FileRoutines.h"
#include "server/PasswordHash.h"

namespace {

template <unsigned N>
std::string_view text(const ::Firebird::FbVarChar<N>& value, ISC_SHORT isNull) {
    return isNull ? std::string_view() : std::string_view(value.str, value.length);
}

template <unsigned N>
bool put(::Firebird::FbVarChar<N>& target, std::string_view value) {
    if (value.size() > N) {
        return false;
    }
    target.length = static_cast<ISC_USHORT>(value.size());
    value.copy(target.str, value.size());
    return true;
}

rendo::server::DataFolderGuard dataFolders(::Firebird::IMaster* master) {
    std::string root;
    if (::Firebird::IConfigManager* config = master->getConfigManager()) {
        if (const char* directory = config->getRootDirectory()) {
            root = directory;
        }
    }
    return rendo::server::DataFolderGuard::fromConfiguration(root);
}

// An interface the engine handed out, released with its owner.
template <typename T>
class Held {
public:
    explicit Held(T* held) : m_held(held) {}
    ~Held() {
        if (m_held) {
            m_held->release();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_held; }
    T* get() const { return m_held; }

private:
    T* m_held;
};

FB_MESSAGE(LogonCount, ::Firebird::ThrowStatusWrapper, (FB_BIGINT, logons));

// The file routines answer only the program of an operator who has logged
// on: the logon procedure records the attachment that logged on, and a
// reconnected program claims its record again. Any other attachment with the
// database account (a tool, a script) is refused with the engine's "no
// permission" error, before any path is looked at.
void requireLogon(::Firebird::ThrowStatusWrapper* status, ::Firebird::IExternalContext* context,
                  const char* routine) {
    LogonCount count(status, context->getMaster());
    const Held<::Firebird::IAttachment> attachment(context->getAttachment(status));
    const Held<::Firebird::ITransaction> transaction(context->getTransaction(status));
    attachment->execute(
        status, transaction.get(), 0,
        "SELECT COUNT(*) FROM LOGONUSERLIST WHERE ATTACHMENTID = CURRENT_CONNECTION",
        SQL_DIALECT_V6, nullptr, nullptr, count.getMetadata(), count.getData());
    if (!count->logonsNull && count->logons > 0) {
        return;
    }
    const ISC_STATUS refusal[] = {
        isc_arg_gds,
        isc_no_priv,
        isc_arg_string,
        reinterpret_cast<ISC_STATUS>("EXECUTE"),
        isc_arg_string,
        reinterpret_cast<ISC_STATUS>("PROCEDURE"),
        isc_arg_string,
        reinterpret_cast<ISC_STATUS>(routine),
        isc_arg_gds,
        isc_random,
        isc_arg_string,
        reinterpret_cast<ISC_STATUS>("no operator has logged on through this attachment"),
        isc_arg_end};
    throw ::Firebird::FbException(status, refusal);
}

}  // namespace

// RENDO_PASSWORD_MATCHES(PASSHASH, PASSWORD) RETURNS SMALLINT
FB_UDR_BEGIN_FUNCTION(password_matches)
FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(128, 1), passhash)(FB_INTL_VARCHAR(64, 1), password));
FB_UDR_MESSAGE(OutMessage, (FB_SMALLINT, result));

FB_UDR_EXECUTE_FUNCTION {
    out->resultNull = FB_FALSE;
    out->result = 0;
    if (!in->passhashNull && !in->passwordNull &&
        rendo::server::passwordMatches(text(in->passhash, in->passhashNull),
                                       text(in->password, in->passwordNull))) {
        out->result = 1;
    }
}
FB_UDR_END_FUNCTION

// RENDO_PASSWORD_HASH(PASSWORD) RETURNS VARCHAR(128)
FB_UDR_BEGIN_FUNCTION(password_hash)
FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(64, 1), password));
FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(128, 1), result));

FB_UDR_EXECUTE_FUNCTION {
    out->resultNull = FB_TRUE;
    if (!in->passwordNull) {
        // A failure here is the engine's error for the statement.
        put(out->result, rendo::server::passwordHash(text(in->password, in->passwordNull)));
        out->resultNull = FB_FALSE;
    }
}
FB_UDR_END_FUNCTION

// FILEOPERATION(MODE, FILEPATH1, FILEPATH2) RETURNS (WBOOL)
FB_UDR_BEGIN_PROCEDURE(fileoperation)
FB_UDR_MESSAGE(InMessage,
               (FB_INTL_VARCHAR(40, 4), mode)(FB_INTL_VARCHAR(4000, 1),
                                              filepath1)(FB_INTL_VARCHAR(4000, 1), filepath2));
FB_UDR_MESSAGE(OutMessage, (FB_INTEGER, wbool));

FB_UDR_EXECUTE_PROCEDURE {
    requireLogon(status, context, "FILEOPERATION");
    out->wboolNull = FB_FALSE;
    out->wbool = rendo::server::fileOperation(
        dataFolders(context->getMaster()), text(in->mode, in->modeNull),
        text(in->filepath1, in->filepath1Null), text(in->filepath2, in->filepath2Null));
    pending = true;
}

FB_UDR_FETCH_PROCEDURE {
    const bool row = pending;
    pending = false;
    return row;
}

bool pending = false;
FB_UDR_END_PROCEDURE

// DIRECTORYTEST(MODE, FILEPATH1) RETURNS (WBOOL)
FB_UDR_BEGIN_PROCEDURE(directorytest)
FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(40, 4), mode)(FB_INTL_VARCHAR(4000, 1), filepath1));
FB_UDR_MESSAGE(OutMessage, (FB_INTEGER, wbool));

FB_UDR_EXECUTE_PROCEDURE {
    requireLogon(status, context, "DIRECTORYTEST");
    out->wboolNull = FB_FALSE;
    out->wbool = rendo::server::directoryTest(dataFolders(context->getMaster()),
                                              text(in->mode, in->modeNull),
                                              text(in->filepath1, in->filepath1Null));
    pending = true;
}

FB_UDR_FETCH_PROCEDURE {
    const bool row = pending;
    pending = false;
    return row;
}

bool pending = false;
FB_UDR_END_PROCEDURE

// LONGTOSHORTFILENAME(LONGNAME) RETURNS (SHORTNAME)
FB_UDR_BEGIN_PROCEDURE(longtoshortfilename)
FB_UDR_MESSAGE(InMessage, (FB_INTL_VARCHAR(4000, 1), longname));
FB_UDR_MESSAGE(OutMessage, (FB_INTL_VARCHAR(4000, 1), shortname));

FB_UDR_EXECUTE_PROCEDURE {
    requireLogon(status, context, "LONGTOSHORTFILENAME");
    out->shortnameNull = FB_TRUE;
    if (!in->longnameNull) {
        out->shortnameNull =
            put(out->shortname, rendo::server::longToShortFileName(text(in->longname, FB_FALSE)))
                ? FB_FALSE
                : FB_TRUE;
    }
    pending = true;
}

FB_UDR_FETCH_PROCEDURE {
    const bool row = pending;
    pending = false;
    return row;
}

bool pending = false;
FB_UDR_END_PROCEDURE

FB_UDR_IMPLEMENT_ENTRY_POINT

namespace {

// Firebird's UDR framework lists each routine of this module in a node that
// it allocates as the module is loaded and never frees. The engine unloads
// the module when a process lets go of its last database and loads it again
// for the next one: the nodes go with the module, or each load costs them.
template <typename T>
void freeRegistrations(::Firebird::Udr::RegistrationNode<T>*& list) {
    while (list != nullptr) {
        ::Firebird::Udr::RegistrationNode<T>* next = list->next;
        delete list;
        list = next;
    }
}

struct RegistrationsFreedOnUnload {
    RegistrationsFreedOnUnload() = default;
    RegistrationsFreedOnUnload(const RegistrationsFreedOnUnload&) = delete;
    RegistrationsFreedOnUnload& operator=(const RegistrationsFreedOnUnload&) = delete;
    ~RegistrationsFreedOnUnload() {
        freeRegistrations(::Firebird::Udr::regFunctions);
        freeRegistrations(::Firebird::Udr::regProcedures);
        freeRegistrations(::Firebird::Udr::regTriggers);
    }
};

const RegistrationsFreedOnUnload registrationsFreedOnUnload{};

}  // namespace
