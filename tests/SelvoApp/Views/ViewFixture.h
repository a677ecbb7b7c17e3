#pragma once

#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"

#include "ModelSupport/FakeServices.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace ViewFixture {

// Shots "s1" … "sN" whose files need not exist.
SelvoApp::Shots shots(int count, const std::filesystem::path& folder = "/shoot");

// Writes a JPEG of one colour and returns its path.
std::filesystem::path writeJPEG(const std::filesystem::path& file, QSize size, const QColor& colour);

// A model with fake services and, optionally, shots.
struct Model {
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes;
    SelvoApp::SelvoModel model;
    // The views' decodes run on real threads; the model's own work stays stepped.
    std::shared_ptr<SelvoApp::TaskRunner> viewTasks = std::make_shared<SelvoApp::ThreadPoolTaskRunner>();

    explicit Model(const std::vector<std::string>& arguments = {});
    // Shots with real one-colour JPEG files in a temporary folder, coloured by `realShotColour`.
    void useRealShots(int count, QSize size = {600, 400});

    TestSupport::TempDir photos;
};

// The colour of the picture of shot "sN" of `Model::useRealShots`: red, green, blue, yellow, red…
QColor realShotColour(int n);

// How much a pixel differs from another, summed over the channels.
int distance(const QColor& a, const QColor& b);

} // namespace ViewFixture
