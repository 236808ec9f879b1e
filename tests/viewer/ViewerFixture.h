#pragma once

#include "platform/Trace.h"
#include "support/TestSupport.h"
#include "viewer/AppController.h"
#include "viewer/EditSession.h"
#include "viewer/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <memory>

// The viewer's controller with its real window (offscreen), a temporary folder as the
// working folder, and the trace output captured.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(temp.path());
        capture = std::make_unique<trace::Capture>();
        controller = std::make_unique<AppController>();
        window = std::make_unique<MainWindow>(*controller);
        controller->awakeFromNib();
        // Edits are dropped without a question, unless a test asks for one.
        window->edits().askDiscard = [](const QString&) { return ConfirmAnswer{true, false}; };
        window->show();
        capture->clear();
    }
    void TearDown() override {
        window.reset();
        controller.reset();
        capture.reset();
        QDir::setCurrent(previousDir_);
    }

    // Saves a w x h PNG of one colour (a different colour tells a reload from a kept image).
    QString png(const QString& name, int w = 40, int h = 30, QColor color = Qt::blue) {
        return temp.saveImage(name, solidImage(w, h, color), "png");
    }
    QString imagesText() const { return controller->sb_txt_images->text(); }
    QString resolutionText() const { return controller->sb_txt_resolution->text(); }
    // Sizes the scroll view as a window description would, without moving the window.
    void setScrollSize(int w, int h) { controller->image_scroll->resize(w, h); }
    // Redraws the image view now and returns where the image landed.
    ImagePlacement redraw() {
        controller->image_field->grab();
        return controller->image_field->lastPlacement();
    }

    TempFolder temp;
    std::unique_ptr<trace::Capture> capture;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<MainWindow> window;

private:
    QString previousDir_;
};
