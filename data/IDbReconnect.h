#pragma once

#include <string>

namespace rendo {

// The part of the data module that the database error reporter relies on:
// the particulars of the open dataset for the support log, and the two
// connections that it restores after a lost network connection.
class IDbReconnect {
public:
    virtual ~IDbReconnect() = default;

    // System database (IBDatabaseDEF).
    virtual bool systemConnected() const = 0;
    // One attempt to close the connection without waiting for the server.
    virtual void forceCloseSystem() = 0;
    // Connects again as the logon did (fnAccDefConnected, reporting on).
    virtual bool reconnectSystem() = 0;

    // Dataset database (IBDatabaseDAT).
    virtual bool datasetConnected() const = 0;
    virtual void forceCloseDataset() = 0;
    // True when a dataset was connected before, so there is one to restore.
    virtual bool datasetHasParams() const = 0;
    // Connects CurrentDataPath again without touching the dataset
    // information file (fnAccDatConnected, record-use 0).
    virtual bool reconnectDataset() = 0;

    // For the support log: the dataset database's name without the host
    // (empty when none is open) and the data version text ("6.1.0").
    virtual std::string datasetDatabaseName() const = 0;
    virtual std::string dataVersionText() const = 0;
};

}  // namespace rendo
