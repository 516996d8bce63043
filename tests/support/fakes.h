#pragma once

#include "clipboard.h"
#include "messagebox.h"
#include "opener.h"
#include "processstarter.h"

#include <QEventLoop>
#include <QImage>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

// Notes each message. With `openFor` set, a message stays open that long in an event loop
// of its own, as a modal message does while the user has not closed it; `whileOpen` runs in
// that loop, as a tick or an event of the browser's would.
class FakeMessages final : public MessageBox {
public:
    QStringList shown;
    int openFor = 0; // milliseconds
    std::function<void()> whileOpen;

protected:
    void present(const QString& text) override {
        shown.append(text);
        if (whileOpen) {
            whileOpen();
        }
        if (openFor > 0) {
            QEventLoop loop;
            QTimer::singleShot(openFor, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
};

class FakeStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override {
        starts.emplace_back(program, arguments);
        return failFrom < 0 || static_cast<int>(starts.size()) <= failFrom;
    }
    std::vector<std::pair<QString, QStringList>> starts;
    int failFrom = -1; // starts after this many fail; -1: none fails
};

class FakeClipboard final : public Clipboard {
public:
    void clear() override {
        image = QImage();
        ++clears;
    }
    void setImage(const QImage& picture) override { image = picture; }
    void setText(const QString& words) override { text = words; }
    QImage image;
    QString text;
    int clears = 0;
};

class FakeOpener final : public Opener {
public:
    void open(const QString& target, const QString& what) override {
        opened.emplace_back(target, what);
    }
    std::vector<std::pair<QString, QString>> opened; // (target, what)
};
