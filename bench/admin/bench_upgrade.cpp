// Not a test: prints figures. The upgrade of a district database of the
// first release grown to PLOTS plots (default 2,000; 100,000 for the
// figure of record, on a quiet machine), against gbak -b of the same file
// in the same run, each in a process of its own (time and peak memory from
// wait4).
//
//   bench_upgrade [PLOTS | --small]   (--small: 500 plots)
#include "fb/fb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Outcome of one child run: wall-clock seconds from before the fork until wait4 returns, peak
// resident memory as wait4 reports it in ru_maxrss (kilobytes on Linux), and the exit status, or
// -1 when the child did not exit normally, for example when killed by a signal.
struct Figure {
    double seconds = 0;
    long peakKb = 0;
    int code = -1;
};

// Runs a program with ISC_USER set, its output to /dev/null.
Figure measure(const QString& program, const QStringList& args)
{
    // The encoded byte arrays must outlive the char* pointers taken from them below, so they are
    // kept here until execvp; the first element is the program name, which execvp also searches
    // for on PATH.
    QList<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& a : args)
        owned << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    // execvp reads arguments up to a null pointer.
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    // Pending parent output would otherwise sit copied in the child's buffer, and freopen would
    // flush that copy into the real stdout before redirecting, printing it twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child runs this branch, so the parent's environment and stdout are left as they
        // were.
        setenv("ISC_USER", "SYSDBA", 1);
        // Exit codes 126 (redirect failed) and 127 (exec failed) reach the parent through
        // Figure::code.
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Figure f;
    int status = 0;
    struct rusage use {};
    // Blocks until this one child ends; the rusage filled here is that child's alone, so each
    // figure is a peak of its own process.
    wait4(pid, &status, 0, &use);
    f.seconds = double(t.nsecsElapsed()) / 1e9;
    f.peakKb = use.ru_maxrss;
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

// Plots with a part and a land type each, in quarters of 5,000, written by
// the triggers of the old release like any clerk's.
void grow(const QString& path, int plots)
{
    fb::Attachment att;
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    att.connect(p);
    // Each batch is one transaction: 45,000 plots run as 20,000, 20,000 and 5,000, n being the
    // remainder on the last pass.
    constexpr int kBatch = 20000;
    for (int done = 0; done < plots; done += kBatch) {
        const int n = std::min(kBatch, plots - done);
        fb::Transaction tr(att);
        // The block copies reference values from the first existing row of each table, then
        // numbers quarters 900 + i / 5000 and plots inside them from 0001. For example, i = 5003
        // gives quarter 901 and plot 0004, with area 1000 + 5003 mod 977 = 1118. Since every batch
        // starts at a multiple of 20,000, its first row always opens a new quarter.
        att.executeImmediate(tr, QStringLiteral(
            "execute block as\n"
            "declare i integer = %1; declare last_ integer = %2;\n"
            "declare kv integer; declare r integer; declare adr integer; declare cn integer; declare kz char(5);\n"
            "declare pt integer; declare ug char(8); declare zu integer;\n"
            "begin\n"
            "  select first 1 CAD_RAION_ID from CAD_KV into r;\n"
            "  select first 1 ADR_OBJECT_ID, ZU_CN_ID, KZ_SUB_KLKOD from CAD_ZU into adr, cn, kz;\n"
            "  select first 1 ID from ZU_PART_TYPE into pt;\n"
            "  select first 1 UG_PODVID_KLKOD from ZU_UG into ug;\n"
            "  select max(ID) from CAD_KV where CADNUM = cast(900 + :i / 5000 as char(3)) into kv;\n"
            "  while (i < last_) do begin\n"
            "    if (mod(i, 5000) = 0) then\n"
            "      insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:r, cast(900 + :i / 5000 as char(3))) returning ID into kv;\n"
            "    insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA)\n"
            "    values (:kv, lpad(mod(:i, 5000) + 1, 4, '0'), :adr, 1000 + mod(:i, 977), :kz, :cn, 100000) returning ID into zu;\n"
            "    insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (:zu, :pt, 1000);\n"
            "    insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:zu, :ug, 1000);\n"
            "    i = i + 1;\n"
            "  end\n"
            "end").arg(done).arg(done + n));
        // Each batch is committed before the next one starts.
        tr.commit();
    }
    att.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString arg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // An empty argument gives 2000 and --small gives 500. Any text toInt cannot read becomes 0 and
    // falls into the usage message below.
    const int plots = arg == QLatin1String("--small") ? 500 : arg.isEmpty() ? 2000 : arg.toInt();
    if (plots <= 0) {
        std::fprintf(stderr, "bench_upgrade [PLOTS | --small]\n");
        return 2;
    }
    // geolira-admin is looked for in the folder of this program.
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    const QString grown = dir.filePath(QStringLiteral("grown.fdb"));
    // The fixture backup is restored into the temporary folder; its timing is discarded, and only
    // success is checked.
    const Figure restore = measure(QStringLiteral("gbak"), {QStringLiteral("-c"),
                                                            QStringLiteral(GEOLIRA_FIXTURES "/v1-district.fbk"), grown});
    if (restore.code != 0) {
        std::fprintf(stderr, "gbak -c of the fixture failed\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    // The growing time and the file size in megabytes (10^6 bytes) are reported but not compared
    // with anything.
    grow(grown, plots);
    std::printf("database of the first release with %d more plots (a part and a land type each): made in %.1f s, %.1f MB\n",
                plots, double(t.elapsed()) / 1000, double(QFileInfo(grown).size()) / 1e6);

    // The plain backup runs with -g (no garbage collection) into the temporary folder. It runs
    // before the upgrade, so it reads the grown file as it was.
    const Figure gbak = measure(QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("-g"), grown,
                                                         dir.filePath(QStringLiteral("plain.fbk"))});
    // Passing --backup-dir keeps the upgrade's own backup inside the temporary folder, removed
    // with it at exit.
    const Figure upgrade = measure(bin + QStringLiteral("/geolira-admin"),
                                   {QStringLiteral("upgrade"), grown, QStringLiteral("--backup-dir"), dir.path()});
    const Figure gfix = measure(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), grown});
    std::printf("gbak -b                          %8.2f s  peak %7ld KB  (exit %d)\n", gbak.seconds, gbak.peakKb, gbak.code);
    std::printf("geolira-admin upgrade (all)      %8.2f s  peak %7ld KB  (exit %d; its own gbak and gfix included)\n",
                upgrade.seconds, upgrade.peakKb, upgrade.code);
    std::printf("gfix -v -full of the result      %8.2f s  peak %7ld KB\n", gfix.seconds, gfix.peakKb);
    // The upgrade's figure includes its own backup and check, so the standalone ones are
    // subtracted. For example, 10.0 − 4.0 − 3.0 gives about 3.0 s, a rough estimate, since those
    // runs are separate processes.
    std::printf("upgrade without its backup and check: about %.2f s\n", upgrade.seconds - gbak.seconds - gfix.seconds);
    // Only the upgrade decides the exit status: 0 when it returned 0 or 3, otherwise 1.
    return upgrade.code == 0 || upgrade.code == 3 ? 0 : 1;
}
