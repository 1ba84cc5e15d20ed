// geolira-repl: uploads and loads transport files without the windows, for
// scheduled exchanges between offices.
#include "connection/cliconnect.h"
#include "dbinit/schemaversion.h"
#include "fb/fb.h"
#include "replication/repldm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// One line per step with its final status; a run of the same step (one per
// loaded row) is printed once with its count.
class ConsoleLog : public ReplObserver {
public:
    // Merges consecutive steps that have the same text into one pending line with a count, and
    // keeps only the latest status. For example, AddStatus("Row", "a") followed by
    // AddStatus("Row", "b") and AddStatus("Row", "c") prints "Row: c (3)" when a different text or
    // a flush arrives.
    void AddStatus(const QString& text, const QString& status) override
    {
        // After a flush count_ is 0, so the next step starts a new line even if its text matches
        // the one just printed.
        if (count_ > 0 && text == text_) {
            ++count_;
        } else {
            flush();
            text_ = text;
            count_ = 1;
        }
        status_ = status;
    }
    // Only changes the status the pending line will show; nothing is printed until flush.
    void SetStatus(const QString& status) override { status_ = status; }
    // Every row the load could not apply, as it is found.
    void AddConflict(const repl::Conflict& c) override
    {
        // The pending step line is flushed first so it appears above the conflict line, keeping
        // the output in the order things happened.
        flush();
        out_ << "Конфликт: " << repl::conflictText(c) << Qt::endl;
    }
    void SetSummary(const QString& text) override
    {
        // An empty summary is ignored, so an earlier non-empty one is kept; finish prints only the
        // last non-empty summary.
        if (!text.isEmpty())
            summary_ = text;
    }
    // Called after each command and in every error handler, so the pending step and the summary
    // reach stdout before the result path or the error message. Clearing the summary keeps a
    // second call from printing it again.
    void finish()
    {
        flush();
        if (!summary_.isEmpty())
            out_ << summary_ << Qt::endl;
        summary_.clear();
    }

private:
    // Does nothing when no line is pending; the "(n)" suffix appears only for runs longer than
    // one.
    void flush()
    {
        if (count_ == 0)
            return;
        out_ << text_ << ": " << status_;
        if (count_ > 1)
            out_ << " (" << count_ << ")";
        out_ << Qt::endl;
        count_ = 0;
    }

    QTextStream out_{stdout};
    QString text_, status_, summary_;
    int count_ = 0;
};

// Tries the form repl::dateFromText reads first, then falls back to ISO text (yyyy-MM-dd); *ok
// reflects only whether the final result is valid.
QDate parseDate(const QString& s, bool* ok)
{
    QDate d = repl::dateFromText(s);
    if (!d.isValid())
        d = QDate::fromString(s, Qt::ISODate);
    *ok = d.isValid();
    return d;
}

} // namespace

// Exit codes: 0 on success, 2 for bad usage or an unreadable date, 1 for runtime errors, an
// existing target or an unknown sender, and the schema error's own code on a version mismatch.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("geolira-repl"));
    QTextStream err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Выгрузка и загрузка транспортных файлов.\n"
        "  geolira-repl upload --database PATH --folder DIR [--from DATE] [--to DATE] [--name NAME] [--replace]\n"
        "  geolira-repl load --database PATH FILE\n"
        "  geolira-repl conflicts --database PATH [--all]\n"
        "  geolira-repl senders --database PATH\n"
        "  geolira-repl reset-sender --database PATH N"));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("upload, load, conflicts, senders или reset-sender"));
    p.addPositionalArgument(QStringLiteral("file"), QStringLiteral("транспортный файл (load) или номер базы-отправителя (reset-sender)"));
    // Supplies the database, user and role options; params(p) later turns their parsed values into
    // the connection settings.
    const CliConnection connection;
    const QCommandLineOption& dbOpt = connection.database;
    const QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("Каталог для сохранения"), QStringLiteral("dir"));
    const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("Начало периода (дд.мм.гггг); по умолчанию REPL_DATE"),
                                     QStringLiteral("date"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QStringLiteral("Конец периода (дд.мм.гггг); по умолчанию сегодня"),
                                   QStringLiteral("date"));
    const QCommandLineOption nameOpt(QStringLiteral("name"), QStringLiteral("Имя файла без расширения; по умолчанию UPL_ггггммдд"),
                                     QStringLiteral("name"));
    const QCommandLineOption replaceOpt(QStringLiteral("replace"), QStringLiteral("Заменить существующий транспортный файл"));
    const QCommandLineOption allOpt(QStringLiteral("all"), QStringLiteral("Показать и решённые конфликты (conflicts)"));
    p.addOptions({dbOpt, connection.user, connection.role, folderOpt, fromOpt, toOpt, nameOpt, replaceOpt, allOpt});
    p.process(app);

    const QStringList args = p.positionalArguments();
    const QString command = args.value(0);
    const QStringList commands{QStringLiteral("upload"), QStringLiteral("load"), QStringLiteral("conflicts"),
                               QStringLiteral("senders"), QStringLiteral("reset-sender")};
    bool senderOk = true;
    // Parsed only for reset-sender; other commands leave sender at 0 and senderOk true. For
    // example, "reset-sender abc" fails toInt and "reset-sender 0" fails sender <= 0, and both
    // print the help.
    const int sender = command == QLatin1String("reset-sender") ? args.value(1).toInt(&senderOk) : 0;
    // Positional counts include the command itself: load and reset-sender need exactly 2, and
    // every other command needs exactly 1. Upload also needs --folder, and all commands need
    // --database.
    if (!commands.contains(command) || !p.isSet(dbOpt)
        || ((command == QLatin1String("load") || command == QLatin1String("reset-sender")) && args.size() != 2)
        || ((command == QLatin1String("conflicts") || command == QLatin1String("senders")) && args.size() != 1)
        || !senderOk || (command == QLatin1String("reset-sender") && sender <= 0)
        || (command == QLatin1String("upload") && (args.size() != 1 || !p.isSet(folderOpt)))) {
        err << p.helpText() << Qt::endl;
        return 2;
    }

    ConsoleLog log;
    try {
        fb::Attachment att;
        att.connect(connection.params(p));
        // Checked before anything else reads the database; a mismatch throws SchemaVersionError,
        // handled below with its own exit code.
        dbinit::requireCurrentSchema(att, p.value(dbOpt));
        const repl::DbRole role = repl::readDbRole(att);
        TReplDM dm(att, role.number, role.main, &log);
        if (command == QLatin1String("upload")) {
            bool ok = true;
            QDate to = QDate::currentDate();
            // The comma expression assigns to and then tests ok inside the condition; without --to
            // the period ends today.
            if (p.isSet(toOpt) && !(to = parseDate(p.value(toOpt), &ok), ok)) {
                err << "Неверная дата: " << p.value(toOpt) << Qt::endl;
                return 2;
            }
            QDate from;
            if (p.isSet(fromOpt)) {
                from = parseDate(p.value(fromOpt), &ok);
                if (!ok) {
                    err << "Неверная дата: " << p.value(fromOpt) << Qt::endl;
                    return 2;
                }
            } else {
                // Without --from the period starts at the stored REPL_DATE; an invalid date means
                // none is recorded, so the user must give one.
                from = dm.ReadReplicationParams().start;
                if (!from.isValid()) {
                    err << "В PARAMS нет даты последней выгрузки (REPL_DATE): укажите --from" << Qt::endl;
                    return 2;
                }
            }
            const QString name = p.isSet(nameOpt) ? p.value(nameOpt) : TReplDM::proposedFileName(to);
            const QString target = dm.uploadPath(p.value(folderOpt), name);
            // The target comes from dm.uploadPath with the same folder and name, so the refusal
            // happens before any upload work starts; it exits with 1, not 2.
            if (!p.isSet(replaceOpt) && QFileInfo::exists(target)) {
                err << "Ошибка: файл " << target << " уже существует; чтобы заменить его, укажите --replace" << Qt::endl;
                return 1;
            }
            const QString path = dm.Upload(p.value(folderOpt), name, from, to, p.isSet(replaceOpt));
            log.finish();
            // Printed after log.finish so the file's path is the last line of output.
            QTextStream(stdout) << path << Qt::endl;
        } else if (command == QLatin1String("load")) {
            dm.Load(args.value(1));
            log.finish();
        } else if (command == QLatin1String("conflicts")) {
            QTextStream out(stdout);
            // The open ones: what they hold back loads once they are settled.
            const auto list = repl::readConflicts(att, 100000, !p.isSet(allOpt));
            for (const auto& c : list) {
                out << "Конфликт: " << repl::conflictText(c);
                if (c.settled.isValid())
                    out << " [решён " << c.settled.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) << "]";
                out << Qt::endl;
            }
            out << (p.isSet(allOpt) ? "Конфликтов: " : "Открытых конфликтов: ") << list.size() << Qt::endl;
        } else if (command == QLatin1String("senders")) {
            QTextStream out(stdout);
            for (const auto& s : dm.senders())
                out << TReplDM::senderText(s) << Qt::endl;
        } else {
            // The manager's way out for a sender whose clock ran ahead, or
            // whose database was restored from a copy.
            if (!dm.ResetSender(sender)) {
                // ResetSender returns false when no file from that database has been loaded yet.
                err << "Файлы базы №" << sender << " ещё не загружались" << Qt::endl;
                return 1;
            }
            QTextStream(stdout) << "Положение отправителя (база №" << sender << ") сброшено. "
                                << TReplDM::resetSenderWarning(sender) << Qt::endl;
        }
    } catch (const dbinit::SchemaVersionError& e) {
        // Each handler flushes the console log first, so step lines that were still pending appear
        // above the error message.
        log.finish();
        err << "Ошибка: " << e.message() << Qt::endl;
        return e.exitCode();
    } catch (const geolira::Error& e) {
        log.finish();
        err << "Ошибка: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        log.finish();
        // Covers errors from neither geolira::Error nor the schema check; what() is decoded as
        // UTF-8.
        err << "Ошибка: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
