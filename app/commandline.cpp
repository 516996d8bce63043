/*
 * Answers the command lines that need no window: help, version, and a report that sums up results
 * files. runCommandLine looks only at the first argument and hands everything after --report to
 * runReport. runReport reads options and file names in any order, feeds every record a
 * ResultsReader finds into one Report, writes the rendered text to standard output or a file, and
 * then checks the thresholds. An empty argument list yields no exit code, so the caller opens the
 * window. Any other first argument, --headless included, is reported as unknown, so a headless run
 * must be caught before this is called.
 */
#include "commandline.h"

#include "headlessoptions.h"
#include "headlessrun.h"
#include "inputfile.h"
#include "report.h"
#include "resultsreader.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// headlessUsage() is spliced between the window line and the report lines, so --help prints every
// form of the command in one text.
QString usage() {
    return u"Usage: vantrel                        open the load tester's window\n"_s +
           headlessUsage() +
           u"       vantrel --report FILE... [--format text|csv|json|junit|html]\n"
           u"               [--output FILE] [--fail-if EXPR]...\n"
           u"                                      sum up results files: per address\n"
           u"                                      (and journey step) and in total,\n"
           u"                                      loads, outcomes, percentiles, Web\n"
           u"                                      Vitals, journeys' runs, thresholds\n"
           u"       vantrel --help | --version\n"_s;
}

// Writes one prefixed line and returns exit code 2, so each check below can end the command with a
// single return.
int fail(QTextStream& err, const QString& problem) {
    err << "vantrel: " << problem << Qt::endl;
    return 2;
}

// Whether both paths name one file (through a link or another path, too): one that exists.
bool sameFile(const QString& a, const QString& b) {
    // Comparing device and inode identifies one file however the two paths are spelt. If either
    // stat fails, for example because the output file does not exist yet, the result is false.
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Any argument not starting with "--" is a file, wherever it stands: "r1 --format csv r2" reads r1
// and r2 as CSV. A repeated --format or --output keeps the last value given.
int runReport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QString format = u"text"_s;
    QString output;
    QStringList files;
    std::vector<Threshold> thresholds;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--format"_s) {
            // The value is checked before it is consumed, so a trailing --format fails instead of
            // reading past the list.
            if (i + 1 >= arguments.size() || !Report::isFormat(arguments[i + 1])) {
                return fail(err, u"--format takes text, csv, json, junit or html"_s);
            }
            // The pre-increment consumes the value, so it is not taken as a results file on the
            // next pass.
            format = arguments[++i];
        } else if (argument == u"--output"_s) {
            // An empty value is refused because an empty output means standard output further
            // down.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                return fail(err, u"--output needs a file"_s);
            }
            output = arguments[++i];
        } else if (argument == u"--fail-if"_s) {
            if (i + 1 >= arguments.size()) {
                return fail(err, u"--fail-if needs a threshold"_s);
            }
            // Parse yields either a Threshold or the text of what is wrong; that text becomes the
            // error line as it is.
            auto threshold = Threshold::parse(arguments[++i]);
            if (const QString* wrong = std::get_if<QString>(&threshold)) {
                return fail(err, *wrong);
            }
            thresholds.push_back(std::get<Threshold>(std::move(threshold)));
        } else if (argument.startsWith(u"--"_s)) {
            return fail(err, u"unknown option %1 for --report"_s.arg(argument));
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty()) {
        return fail(err, u"--report needs at least one results file"_s);
    }
    // The report never takes the place of the results it sums up.
    for (const QString& path : files) {
        // This check runs before any file is read or anything is written, so a refused command
        // leaves every results file as it was.
        if (!output.isEmpty() && sameFile(output, path)) {
            return fail(err,
                        u"--output %1 is the results file %2; name another"_s.arg(output, path));
        }
    }
    Report summary;
    summary.setThresholds(thresholds);
    for (const QString& path : files) {
        InputFile file(path);
        if (!file.open()) {
            return fail(err, u"cannot read %1: %2"_s.arg(path, file.errorString()));
        }
        // Every file feeds the same Report, so the totals and percentiles cover all the files
        // together.
        ResultsReader reader([&summary](LoadRecord&& record) { summary.add(record); });
        reader.read(file.device(), path);
        // A read that breaks partway stops the whole command before anything is written, rather
        // than summing up part of a file.
        if (const QString error = file.readError(); !error.isEmpty()) {
            return fail(err, u"cannot read %1 to its end: %2"_s.arg(path, error));
        }
        for (const QString& problem : reader.problems()) {
            err << problem << ": line skipped" << Qt::endl;
        }
        // There may be fewer listed problems than skipped lines; the rest are counted in one line.
        // For example, 12 bad lines with 10 problems prints "path: 2 more lines skipped". Skipped
        // lines never change the exit code.
        if (reader.badLines() > reader.problems().size()) {
            err << path << ": " << reader.badLines() - reader.problems().size()
                << " more lines skipped" << Qt::endl;
        }
    }
    const QString rendered = summary.render(format);
    if (output.isEmpty()) {
        out << rendered;
        out.flush();
    } else {
        QString reason;
        if (!writeWholeFile(output, rendered.toUtf8(), &reason, true)) {
            return fail(err, u"cannot write %1: %2"_s.arg(output, reason));
        }
    }
    // Thresholds are checked only after the report is out, so a failing rule still leaves the full
    // report written.
    return reportThresholds(summary, err) ? 0 : exitcode::thresholds;
}

} // namespace

std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out,
                                  QTextStream& err) {
    // No exit code means the arguments were not this function's to answer.
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const QString& first = arguments.first();
    // Only the first argument is looked at; anything after --help or --version is ignored.
    if (first == u"--help"_s || first == u"-h"_s) {
        out << usage();
        out.flush();
        return 0;
    }
    if (first == u"--version"_s) {
        out << "vantrel " << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    if (first == u"--report"_s) {
        return runReport(arguments.mid(1), out, err);
    }
    // The usage goes to the error stream here, and it is flushed because it ends without Qt::endl.
    err << "vantrel: unknown argument " << first << Qt::endl << usage();
    err.flush();
    return 2;
}
