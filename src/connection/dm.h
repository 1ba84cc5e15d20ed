// The data module: the one connection of the program, its two transactions,
// the values read at login and the shared lookups.
#pragma once

#include "fb/fb.h"

#include <QObject>
#include <QString>

#include <memory>

class LoginUi;
namespace dbinit {
class SchemaVersionError;
}

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override; // closes every dataset (connectionClosing) and the connection

    // The program's data module (the last one created and not yet destroyed).
    static TDM* instance();

    // --- connection
    // The connect-and-login loop; the dialogs and message boxes go through ui.
    bool Connect(LoginUi& ui);
    // Connects without the loop (tools, tests): opens params, reads DbNumber
    // and IsMain. Throws fb::Error.
    void connectDirect(const fb::ConnectParams& params);
    // Tells datasets to close (connectionClosing), then closes the connection.
    void disconnect();
    bool isConnected() const;
    // Connects again as the user of the last login, after the server or the
    // network went away. The datasets close (connectionClosing) and the
    // windows reopen them. Throws fb::Error while the server is still away.
    void reconnect();

    fb::Attachment& DBConn();
    fb::Transaction& IBViewTrans();
    fb::Transaction& IBEditTrans();

    QString CurrentRole() const;
    int DbNumber() const;
    bool IsMain() const;

    int ReadDbNumber();
    bool ReadIsMain();

    // --- per-user settings (QSettings "ORVEN"/"Data")
    static QString ReadDbPath();
    static bool WriteDbPath(const QString& path); // false: settings not writable
    struct LastLogin {
        QString role;
        QString user;
    };
    static LastLogin ReadLastLogin();
    static void WriteLastLogin(const QString& role, const QString& user);
    // Status-bar panels 1..3: database number, main/district, role.
    void ShowLoginInfo();

    // --- lookups (bound parameters; null and no row give the empty text)
    QString ValueById(const QString& table, const QString& column, int id);
    // The first column of the first row of a select with one parameter, on
    // the edit transaction (the parts' own lookups: land/lookups.h...).
    QString FirstText(const QString& select, const QString& param, const QVariant& value);
    // One output of an executed procedure with one input, on the edit
    // transaction or (onView) the view transaction.
    QString ProcedureText(const QString& sql, const QString& param, const QVariant& value, const QString& output,
                          bool onView = false);

signals:
    void connectionClosing(); // datasets of the connection close themselves
    void connectionOpened();
    void statusText(int panel, const QString& text); // status-bar panels 1..4

private:
    bool offerUpgrade(LoginUi& ui, const dbinit::SchemaVersionError& e, const fb::ConnectParams& params);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// What a user is told after logging in: triggers switched off (everyone),
// rules of the data still pending (a manager). Reads only.
QString LoginNotes(fb::Attachment& att, const QString& role);

// Switches on again the replication triggers (<T>_BU_CHK_DB, <T>_BD of every
// REPL_TABLES rule, CAD_ZU_AI) that an older version's load left inactive.
// Returns a message for the user, empty when all were active; allActive
// tells whether they all are now.
QString ReactivateReplicationTriggers(fb::Attachment& att, bool* allActive = nullptr);
