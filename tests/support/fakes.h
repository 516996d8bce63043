#pragma once

#include "clipboard.h"
#include "messagebox.h"
#include "opener.h"
#include "processstarter.h"

#include <QImage>
#include <QStringList>

#include <utility>
#include <vector>

class FakeMessages final : public MessageBox {
public:
    void show(const QString& text) override { shown.append(text); }
    QStringList shown;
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
    QImage image;
    int clears = 0;
};

class FakeOpener final : public Opener {
public:
    void open(const QString& target, const QString& what) override {
        opened.emplace_back(target, what);
    }
    std::vector<std::pair<QString, QString>> opened; // (target, what)
};
