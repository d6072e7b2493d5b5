#pragma once

// Internal to db/: the parameter blocks of an attachment, a service or a
// service action, built through the client's own builder.

#include "db/FbClient.h"

namespace rendo::db::detail {

// Owns one builder of the given kind (IXpbBuilder::DPB, SPB_ATTACH, SPB_START).
class XpbBuilder {
public:
    XpbBuilder(Status& status, unsigned kind)
        : m_builder(util()->getXpbBuilder(&status, kind, nullptr, 0)) {}
    ~XpbBuilder() { m_builder->dispose(); }
    XpbBuilder(const XpbBuilder&) = delete;
    XpbBuilder& operator=(const XpbBuilder&) = delete;

    Firebird::IXpbBuilder* operator->() const { return m_builder; }
    Firebird::IXpbBuilder* get() const { return m_builder; }

private:
    Firebird::IXpbBuilder* m_builder;
};

}  // namespace rendo::db::detail
