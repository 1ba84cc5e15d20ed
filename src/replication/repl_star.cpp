// The star and its senders: which region and main database a file belongs
// to, the numbering of each database's uploads, and where the files of each
// sender stand in the receiving database.
#include "replication/repldm_p.h"

#include <QFileInfo>
#include <QUuid>

using repl::ReplError;
using namespace repl::detail;
using repl::Loader;

namespace {


// The instant up to which a file carries its sender's changes.
QDateTime effectiveEnd(const QDate& to, const QDateTime& made)
{
    const QDateTime end(to.addDays(1), QTime(0, 0));
    return made.isValid() && made < end ? made : end;
}

QString periodText(const QDate& from, const QDate& to, const QDateTime& made = {})
{
    QString s = QStringLiteral("%1–%2").arg(repl::dateText(from), repl::dateText(to));
    if (made.isValid())
        s += QStringLiteral(", выгружен %1").arg(made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    return s;
}

QString starText(const QString& region, const QString& star)
{
    return QStringLiteral("регион %1, областная база %2")
        .arg(region.isEmpty() ? QStringLiteral("не указан") : region,
             star.isEmpty() ? QStringLiteral("ещё не известна") : star);
}

} // namespace

// A file belongs to this star: a global file comes from the main database
// (number 1), a file of version 2 names this database's region and the
// star's main database. A district learns the star from its first global file.
void Loader::checkStar(const repl::Manifest& m, const QString& path)
{
    learntStar_.clear();
    const QString name = QFileInfo(path).fileName();
    if (!cx_.main && (m.dbNumber != 1 || !m.main))
        throw ReplError(QStringLiteral("Глобальный транспортный файл %1 выгружен базой №%2, а не областной базой (№1): "
                                       "транспортный файл не загружен")
                            .arg(name)
                            .arg(m.dbNumber));
    if (m.format < 2)
        return;
    const repl::Star s = cx_.readStar();
    const bool otherRegion = m.region != s.region;
    const bool otherStar = !m.star.isEmpty() && !s.star.isEmpty() && m.star != s.star;
    if (otherRegion || otherStar || (!cx_.main && m.star.isEmpty()))
        throw ReplError(QStringLiteral("Транспортный файл %1 выгружен базой №%2 другой звезды (%3), а эта база — %4: "
                                       "транспортный файл не загружен")
                            .arg(name)
                            .arg(m.dbNumber)
                            .arg(starText(m.region, m.star), starText(s.region, s.star)));
    if (!cx_.main && s.star.isEmpty())
        learntStar_ = m.star;
}

std::vector<TReplDM::SenderPosition> Loader::senders()
{
    std::vector<SenderPosition> out;
    {
        fb::Statement st(cx_.att, cx_.trans(),
                         QStringLiteral("select DB_ID, FROM_DATE, TO_DATE, MADE, LOADED, FILE_NAME, SEQ from REPL_SENDERS "
                                        "order by DB_ID"));
        st.open();
        while (st.fetch()) {
            SenderPosition p;
            p.db = st.toInt(0);
            p.from = st.toDate(1);
            p.to = st.toDate(2);
            if (!st.isNull(3))
                p.made = st.toDateTime(3);
            p.loaded = st.toDateTime(4);
            p.fileName = nameFromStored(st.toString(5));
            p.seq = st.isNull(6) ? 0 : st.toInt(6);
            out.push_back(p);
        }
        st.close();
    }
    commit();
    return out;
}

QString Loader::senderText(const SenderPosition& p)
{
    QString s = QStringLiteral("База №%1: файл %2").arg(p.db).arg(p.fileName);
    if (p.seq > 0)
        s += QStringLiteral(" (выгрузка №%1)").arg(p.seq);
    s += QStringLiteral(", период %1, загружен %2")
             .arg(periodText(p.from, p.to, p.made), p.loaded.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    return s;
}

bool Loader::ResetSender(int db)
{
    rollback();
    bool found = false;
    {
        fb::Statement st(cx_.att, cx_.trans(), QStringLiteral("delete from REPL_SENDERS where DB_ID = ?"));
        st.set(0, db);
        st.execute();
        found = st.affectedRows() > 0;
    }
    commit();
    return found;
}

// Files of one sender are loaded in order and without a gap: an older file
// would bring back what a later one changed or deleted, and a file after a
// missing one would hide that the missing one's changes never arrived. A
// full upload carries everything and fills any gap; a file made more than a
// day after this database's now (a clock that ran ahead) never does, since
// it would block every later file of its sender.
void Loader::checkSenderPeriod(const repl::Manifest& m, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime limit = now.addDays(1);
    if ((m.made.isValid() && m.made > limit) || QDateTime(m.to, QTime(0, 0)) > limit)
        throw ReplError(QStringLiteral("Транспортный файл %1 базы №%2 (период %3) выгружен позже, чем сейчас в этой базе "
                                       "(%4), более чем на сутки: часы базы №%2 или этой базы идут неверно. Исправьте часы "
                                       "и выгрузите файл заново")
                            .arg(name)
                            .arg(m.dbNumber)
                            .arg(periodText(m.from, m.to, m.made), now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));

    auto& st = cx_.cached(QStringLiteral("sender"),
                      QStringLiteral("select FROM_DATE, TO_DATE, MADE, FILE_NAME, SEQ from REPL_SENDERS where DB_ID = ?"));
    st->set(0, m.dbNumber);
    st->open();
    // Rows known by a translation recorded by this file's number or a later
    // one cannot be known to the sender's file, unless it is the very file
    // that recorded them (decided below).
    reuseFrom_ = m.format >= 2 ? m.seq : 0;
    sameFileAs_.clear();
    if (!st->fetch()) {
        st->close();
        return;
    }
    const QDate from = st->toDate(0);
    const QDate to = st->toDate(1);
    const QDateTime made = st->isNull(2) ? QDateTime() : st->toDateTime(2);
    const QString lastFile = nameFromStored(st->toString(3));
    const int lastSeq = st->isNull(4) ? 0 : st->toInt(4);
    st->close();

    const QString reset = made.isValid() && made > limit
                              ? QStringLiteral(" Последний загруженный файл выгружен в будущем (часы шли неверно): "
                                               "сбросьте положение отправителя (окно загрузки или geolira-repl reset-sender %1).")
                                    .arg(m.dbNumber)
                              : QString();
    const bool numbered = m.format >= 2 && lastSeq > 0;
    const bool sameFile = numbered && m.seq == lastSeq && m.made.isValid() && m.made == made;
    if (sameFile) {
        reuseFrom_ = 0;
        sameFileAs_ = lastFile;
    }
    // A file numbered as one already loaded, or lower, but made after it: the
    // sender's numbering went back, as when a database is restored from a
    // copy. Its new rows may carry the ids of rows already received from it;
    // nothing is loaded until the administrator has looked into it.
    if (numbered && !sameFile && m.seq <= lastSeq && m.made.isValid() && made.isValid() && m.made > made)
        throw ReplError(QStringLiteral("Файл %1 — выгрузка №%2 базы №%3, выгруженная %4, а из базы №%3 уже загружена "
                                       "выгрузка №%5 (файл %6, выгружена %7): файл сделан позже, но номер выгрузки "
                                       "пошёл назад. Так бывает, когда база №%3 восстановлена из старой копии: записи, "
                                       "внесённые в неё после восстановления, могут получить номера (id) записей, "
                                       "уже загруженных отсюда, и заменить их. Транспортный файл не загружен. "
                                       "Выясните, что произошло с базой №%3; чтобы всё же принимать её файлы, "
                                       "сбросьте положение отправителя (окно загрузки или geolira-repl reset-sender %3): "
                                       "записи, пришедшие под номерами уже загруженных записей, не заменят их, а будут "
                                       "показаны как конфликты.")
                            .arg(name)
                            .arg(m.seq)
                            .arg(m.dbNumber)
                            .arg(m.made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                            .arg(lastSeq)
                            .arg(lastFile, made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    // A full upload of an older version's position (no number) is not
    // compared by time: it carries everything up to its own instant.
    const bool full = m.format >= 2 && m.full;
    const bool older = numbered ? m.seq < lastSeq : !full && effectiveEnd(m.to, m.made) < effectiveEnd(to, made);
    if (older)
        throw ReplError(QStringLiteral("Файл %1 (период %2) старше уже загруженного файла %3 базы №%4 (период %5): "
                                       "загрузите следующий по порядку файл или полную выгрузку базы №%4.%6")
                            .arg(name, periodText(m.from, m.to, m.made), lastFile)
                            .arg(m.dbNumber)
                            .arg(periodText(from, to, made), reset));
    if (full)
        return;
    // A file that begins no later than the last one ended leaves nothing out,
    // whatever uploads were made between.
    const bool covers = QDateTime(m.from, QTime(0, 0)) <= effectiveEnd(to, made);
    if (m.format >= 2 && lastSeq == 0 && m.prevSeq > 0 && !covers)
        throwMissedBeforeFirstNumbered(m, name, lastFile, from, to, made);
    if (numbered && m.seq > lastSeq + 1 && !covers) {
        const QString missing = m.prevSeq == lastSeq + 1
                                    ? QStringLiteral("выгрузка №%1 (период %2)").arg(m.prevSeq).arg(periodText(m.prevFrom, m.prevTo))
                                    : QStringLiteral("выгрузки №%1–№%2 (последняя из них — период %3)")
                                          .arg(lastSeq + 1)
                                          .arg(m.prevSeq)
                                          .arg(periodText(m.prevFrom, m.prevTo));
        throw ReplError(QStringLiteral("Файл %1 — выгрузка №%2 базы №%3 (период %4), а последней загружена выгрузка №%5 "
                                       "(файл %6, период %7): пропущена %8, изменения с %9 по %10 не загружены. "
                                       "Загрузите пропущенный файл или попросите базу №%3 сделать полную выгрузку "
                                       "(с начала её данных)")
                            .arg(name)
                            .arg(m.seq)
                            .arg(m.dbNumber)
                            .arg(periodText(m.from, m.to, m.made))
                            .arg(lastSeq)
                            .arg(lastFile, periodText(from, to, made), missing,
                                 repl::dateText(to.addDays(1)), repl::dateText(m.from.addDays(-1))));
    }
}

// The sender's files loaded here so far carried no number (an older
// version), and this one names an upload before it: that upload never
// arrived (a database of an older version refused it, or it was lost), and
// its changes are missing unless this file's period covers it.
void Loader::throwMissedBeforeFirstNumbered(const repl::Manifest& m, const QString& name, const QString& lastFile,
                                            const QDate& from, const QDate& to, const QDateTime& made)
{
    throw ReplError(QStringLiteral("Файл %1 — выгрузка №%2 базы №%3 (период %4), а выгрузка №%5 (период %6), сделанная "
                                   "до него, сюда не загружена (последний загруженный файл %7, период %8, без номера): "
                                   "изменения с %9 по %10 не загружены. Загрузите пропущенный файл или попросите базу "
                                   "№%3 сделать полную выгрузку (с начала её данных)")
                        .arg(name)
                        .arg(m.seq)
                        .arg(m.dbNumber)
                        .arg(periodText(m.from, m.to, m.made))
                        .arg(m.prevSeq)
                        .arg(periodText(m.prevFrom, m.prevTo), lastFile, periodText(from, to, made),
                             repl::dateText(to.addDays(1)), repl::dateText(m.from.addDays(-1))));
}

void Loader::recordSenderPeriod(const repl::Manifest& m, const QString& path)
{
    auto& st = cx_.cached(QStringLiteral("senderSave"),
                      QStringLiteral("UPDATE OR INSERT INTO REPL_SENDERS (DB_ID, FROM_DATE, TO_DATE, MADE, LOADED, FILE_NAME, SEQ) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (DB_ID)"));
    st->set(0, m.dbNumber);
    st->set(1, m.from.isValid() ? m.from : m.to);
    st->set(2, m.to);
    if (m.made.isValid())
        st->set(3, m.made);
    else
        st->setNull(3);
    st->set(4, loadedAt_);
    // The same upload loaded again under another name (a renamed copy) is
    // still known by the name it was first loaded under; the log says so.
    const QString name = QFileInfo(path).fileName();
    if (!sameFileAs_.isEmpty() && sameFileAs_ != name)
        cx_.addStatus(QStringLiteral("Файл %1 — та же выгрузка №%2 базы №%3, что уже загружена из файла %4")
                          .arg(name)
                          .arg(m.seq)
                          .arg(m.dbNumber)
                          .arg(sameFileAs_),
                      repl::kDone);
    st->set(5, storedName(sameFileAs_.isEmpty() ? name : sameFileAs_, 255));
    if (m.format >= 2)
        st->set(6, m.seq);
    else
        st->setNull(6);
    st->execute();
    if (!learntStar_.isEmpty())
        cx_.putParam(kStarParam, learntStar_);
}
