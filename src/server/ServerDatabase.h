// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright The Quorvel developers

#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// Where the group server keeps its data, and the connections to it: SQLite in one file of a
// folder (the default, nothing to set up), or PostgreSQL for several server processes on one
// database. Every thread opens a connection of its own.
class ServerDatabase
{
    Q_DECLARE_TR_FUNCTIONS(ServerDatabase)

public:
    enum class Kind { SQLite, PostgreSQL };

    // The SQLite file "quorvel-server.sqlite" in folder.
    static ServerDatabase sqliteIn(const QString &folder);
    // postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE; a host that is a folder (percent-
    // encoded, "%2Frun%2Fpostgresql") names the folder of the server's local socket. Without
    // a password in the address, libpq's own ways (PGPASSWORD, ~/.pgpass) apply.
    static bool fromUrl(const QString &url, ServerDatabase *location, QString *error);
    // <XDG data home>/quorvel-server
    static QString defaultDataFolder();

    Kind kind() const { return m_kind; }
    bool isPostgres() const { return m_kind == Kind::PostgreSQL; }
    // For messages and logs; never shows a password.
    QString describe() const;
    // The SQLite file, empty for PostgreSQL.
    QString filePath() const { return m_file; }
    // Where the server keeps records of its own beside the database (IdBlocks' mark): the
    // SQLite file's folder, or for PostgreSQL the folder given, by default
    // defaultDataFolder().
    QString stateFolder() const;
    void setStateFolder(const QString &folder) { m_stateFolder = folder; }

    // Opens a connection under a name of its own; the caller closes it with close().
    bool open(const QString &connectionName, QString *error) const;
    static void close(const QString &connectionName);

    // Applies the numbered migrations not applied yet, each in a transaction. Several server
    // processes starting at once on one PostgreSQL database apply each migration once.
    bool migrate(QSqlDatabase &db, QString *error) const;
    // The newest migration's number.
    static int schemaVersion();

private:
    Kind m_kind = Kind::SQLite;
    QString m_file;
    QString m_stateFolder;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_databaseName;
};

// The SQLite data folder's lock: shared by the server and every command while they use the
// database, and taken alone by the restore, which must not replace the database under anyone.
// Held until destroyed.
class FolderLock
{
    Q_DECLARE_TR_FUNCTIONS(FolderLock)

public:
    enum class Mode { Shared, Alone };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock of the folder, waiting for a restore under way when shared; alone, false
    // at once when anyone else holds it. False with *error.
    bool take(const QString &folder, Mode mode, QString *error);

private:
    int m_fd = -1;
};

// Runs statements on one connection and keeps each prepared once: every exchange runs the same
// few statements, and on PostgreSQL preparing costs a round trip. Errors are kept for the
// caller's message.
class Sql
{
public:
    explicit Sql(QSqlDatabase db);

    bool isPostgres() const { return m_postgres; }
    // SQLite lets one writer in at a time. The transactions of this process that write queue
    // here for it, holding what this returns, rather than sleep and retry in SQLite's busy
    // handler, which lets some wait for seconds. Nothing to wait for on PostgreSQL.
    std::optional<QMutexLocker<QMutex>> queueForWriting() const;

    // Prepares (once) and runs the statement with positional values. For a SELECT, read the
    // rows from the returned query and call done() before the next statement of a
    // transaction ends it.
    QSqlQuery *run(const QString &statement, const QVariantList &values = {});
    // The first column of the first row of a statement's result, as a number; nothing when
    // the statement fails or returns no row.
    std::optional<qint64> number(const QString &statement, const QVariantList &values = {});
    // An id to bind, or a NULL of the id's type for 0 (PostgreSQL wants NULLs typed).
    static QVariant idOrNull(qint64 id)
    {
        return id ? QVariant(id) : QVariant(QMetaType::fromType<qint64>());
    }
    // Runs a statement that returns no rows (it is prepared once, like run()); false on failure.
    bool exec(const QString &statement, const QVariantList &values = {});
    // Runs "prefix VALUES (?, ...), (?, ...) suffix" over values, columns to a row, in
    // statements of at most a hundred rows: one round trip for many rows.
    bool execRows(const QString &prefix, int columns, const QVariantList &values,
                  const QString &suffix = QString());
    // "prefix (?, ?, ...)" with the fixed values bound first, then the list, at most a
    // thousand of the list in one statement.
    bool execIn(const QString &prefix, const QVariantList &fixed, const QVariantList &values);
    // Runs a statement that is not kept prepared (schema changes, one-off statements).
    bool once(const QString &statement);
    // Releases a query's rows.
    static void done(QSqlQuery *query);

    // BEGIN (on SQLite BEGIN IMMEDIATE, which takes the write lock at once), COMMIT,
    // ROLLBACK.
    bool begin();
    bool commit();
    void rollback();

    QString lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_postgres = false;
    QHash<QString, QSqlQuery *> m_prepared;
    std::vector<std::unique_ptr<QSqlQuery>> m_owned;
    QString m_error;
};

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Sql &sql)
        : m_sql(sql)
    {
        m_open = m_sql.begin();
    }
    ~Transaction()
    {
        if (m_open)
            m_sql.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return m_sql.commit();
    }

private:
    Sql &m_sql;
    bool m_open = false;
};
