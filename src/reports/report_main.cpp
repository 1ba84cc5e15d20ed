// geolira-report: produces a report form into a workbook without the
// windows, for scheduled runs.
//   geolira-report FORM --database PATH [--from dd.mm.yyyy] [--to dd.mm.yyyy]
//                  [--raion TEXT] --out FILE.xlsx [--replace]
// Exit codes: 0 done (also a period without data: no file), 1 failed (no
// file written; also an existing --out without --replace), 2 wrong
// arguments, 3 form 22 written but some of its cells failed (they hold 0).
// Prints nothing but errors.
#include "assets/assets.h"
#include "connection/cliconnect.h"
#include "dbinit/schemaversion.h"
#include "fb/fb.h"
#include "reports/extract.h"
#include "reports/form22.h"
#include "reports/periodforms.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Checks the arguments in a fixed order before connecting: form, required options, extension,
// options form 22 refuses, districts, dates. Argument errors return 2; a missing template set or
// an existing --out returns 1. One snapshot transaction covers computing and writing, and a thrown
// error skips its commit.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"geolira-report"_s);
    QTextStream err(stderr);
    // The "extract" subcommand takes all later arguments and is handled before the parser sees
    // them.
    if (argc > 1 && qstrcmp(argv[1], "extract") == 0)
        return reports::extractMain(app.arguments().mid(1));

    QCommandLineParser p;
    p.setApplicationDescription(u"Формирование отчетной формы в книгу Excel.\n"
                                "  geolira-report FORM --database PATH [--from дд.мм.гггг] [--to дд.мм.гггг] "
                                "[--raion ТЕКСТ] --out ФАЙЛ.xlsx [--replace]\n"
                                "FORM: "_s + reports::periodFormNumbers() + u" или 22 (форма 22 без периода и районов).\n"
                                "Коды выхода: 0 готово (или нет данных за период), 1 ошибка, 2 неверные аргументы, "
                                "3 форма 22 записана, но запросы части ячеек не выполнены."_s);
    p.addHelpOption();
    p.addPositionalArgument(u"FORM"_s, u"номер формы"_s);
    const CliConnection connection;
    const QCommandLineOption& dbOpt = connection.database;
    const QCommandLineOption fromOpt(u"from"_s, u"Начало периода (по умолчанию 1 января текущего года)"_s, u"date"_s);
    const QCommandLineOption toOpt(u"to"_s, u"Конец периода (по умолчанию сегодня)"_s, u"date"_s);
    const QCommandLineOption raionOpt(u"raion"_s, u"Кадастровые номера районов, как в окне параметров"_s, u"text"_s);
    const QCommandLineOption outOpt(u"out"_s, u"Файл книги (.xlsx)"_s, u"file"_s);
    const QCommandLineOption replaceOpt(u"replace"_s, u"Заменить существующий файл книги"_s);
    p.addOptions({dbOpt, connection.user, connection.role, fromOpt, toOpt, raionOpt, outOpt, replaceOpt});

    // Prints the reason and the help to stderr and yields exit code 2.
    auto usage = [&](const QString& why) {
        err << why << Qt::endl << p.helpText() << Qt::endl;
        return 2;
    };
    if (!p.parse(app.arguments()))
        return usage(p.errorText());
    if (p.isSet(u"help"_s)) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }
    const QStringList args = p.positionalArguments();
    bool numeric = false;
    // Only a whole number is accepted. For example, "22" selects form 22, "7" looks up period form
    // 7 (null when none exists), and "x" or two arguments lead to usage.
    const int number = args.value(0).toInt(&numeric);
    const reports::PeriodForm* form = numeric ? reports::periodFormByNumber(number) : nullptr;
    if (args.size() != 1 || (!form && number != 22) || !numeric)
        return usage(u"Укажите одну форму: "_s + reports::periodFormNumbers() + u" или 22."_s);
    if (!p.isSet(dbOpt) || !p.isSet(outOpt))
        return usage(u"Нужны --database и --out."_s);
    // The path is made absolute against the working directory and cleaned, so the existence check
    // and the write refer to the same file.
    const QString out = QDir::cleanPath(QDir::current().absoluteFilePath(p.value(outOpt)));
    if (!out.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return usage(u"Файл книги должен иметь расширение .xlsx: "_s + p.value(outOpt));

    if (!form) {
        // Form 22 is the whole database at the moment of the run.
        for (const QCommandLineOption* o : {&fromOpt, &toOpt, &raionOpt})
            if (p.isSet(*o))
                return usage(u"Форма 22 строится по всей базе на момент запуска: --%1 для нее не задается."_s
                                 .arg(o->names().constFirst()));
    }
    // Districts are checked only for period forms; form 22 has already refused --raion.
    if (form && !reports::districtsTextUsable(p.value(raionOpt)))
        return usage(reports::districtsTextMessage(p.value(raionOpt)));

    // Starts from the standard period and replaces only the ends that are given; each given date
    // must parse.
    reports::Period period = reports::Period::standard();
    for (const auto& [opt, date] : {std::pair{&fromOpt, &period.from}, std::pair{&toOpt, &period.to}})
        if (p.isSet(*opt)) {
            *date = reports::Period::parseDate(p.value(*opt));
            if (!date->isValid())
                return usage(u"Неверная дата: "_s + p.value(*opt));
        }
    // The period's consistency is checked only for period forms, since form 22 has no period.
    if (form && period.fault() != reports::Period::Fault::None)
        return usage(reports::Period::faultText(period.fault()));

    if (!assets::found(u"tpl"_s)) {
        err << "Ошибка: " << assets::missingText(u"tpl"_s) << Qt::endl;
        return 1;
    }

    // A scheduled run never overwrites a workbook silently.
    if (!p.isSet(replaceOpt) && QFileInfo::exists(out)) {
        err << "Ошибка: файл " << QDir::toNativeSeparators(out)
            << " уже существует; чтобы заменить его, укажите --replace" << Qt::endl;
        return 1;
    }

    int code = 0;
    try {
        fb::Attachment att;
        const fb::ConnectParams cp = connection.params(p);
        try {
            att.connect(cp);
        } catch (const fb::Error& e) {
            // A connection failure is rewrapped with the database path, so it reaches the
            // geolira::Error handler and exits 1.
            throw reports::ReportError(connectErrorText(e, cp.database));
        }
        // an older database computes its forms with its old procedures
        dbinit::requireCurrentSchema(att, cp.database);
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        const QString tplDir = reports::templateFolder();
        if (form) {
            const int rows = reports::producePeriodForm(att, tr, *form, period.from, period.to, p.value(raionOpt), tplDir,
                                                           out);
            // A period with no data prints the notice, but the exit code stays 0.
            if (rows == 0)
                err << form->name() << ": " << reports::noDataMessage() << Qt::endl;
        } else {
            const auto tpl = reports::readForm22Template(QDir(tplDir).filePath(u"Form22.txt"_s));
            // Called with no progress callback, so nothing can ask it to stop.
            const reports::Form22Result res = reports::computeForm22Grouped(att, tr, tpl);
            reports::writeForm22Workbook(res.matrix, tplDir, out);
            for (const auto& f : res.failures)
                err << f.text() << ": " << f.reason.simplified() << Qt::endl;
            // Code 3 is only set here; the transaction is still committed and the workbook stays.
            if (!res.failures.empty()) {
                err << "Форма 22 записана, но запросы " << res.failures.size()
                    << " ячеек не выполнены (в таблице 0)." << Qt::endl;
                code = 3;
            }
        }
        tr.commit();
    } catch (const dbinit::SchemaVersionError& e) {
        err << "Ошибка: " << e.message() << Qt::endl;
        return e.exitCode();
    } catch (const geolira::Error& e) { // the report's, the workbook's and the server's refusals
        err << "Ошибка: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err << "Ошибка: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return code;
}
