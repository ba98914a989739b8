// Measures the speed of the camera-list editor with long lists:
//
//   lumvik-editor-speed [ROWS...]
//
// The program prints how long it takes to open and draw the editor, to scroll by one step, to sort
// the list, and to check and store it. The figures are medians in milliseconds. The editor is drawn
// in software on Qt's "offscreen" platform.

#include "app/MessageBoxAlerts.h"
#include "app/QtFilePanels.h"
#include "editor/CameraSettingsController.h"
#include "editor/CameraSettingsWindow.h"
#include "editor/CameraTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lumvik;

namespace {

CameraList camerasOf(int rows) {
    CameraList cameras;
    for (int row = 0; row < rows; ++row) {
        // The list must not be in order, so that sorting has work to do.
        const int number = (row * 7919) % rows;
        cameras.append({.name = QStringLiteral("Camera %1").arg(number),
                        .url = QStringLiteral("rtsp://user:pass%1@192.0.2.%2:554/live")
                                   .arg(number)
                                   .arg(number % 250 + 1)});
    }
    return cameras;
}

double since(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct Figures {
    std::vector<double> opening, scrolling, sorting, saving;
};

class Editor {
  public:
    Editor(const CameraList &cameras, const QString &folder, Figures &figures)
        : m_store(folder)
        , m_figures(figures) {
        QElapsedTimer timer;
        timer.start();
        m_editor = std::make_unique<CameraSettingsController>(
            cameras,
            CameraSettingsEnvironment{.store = m_store,
                                      .fileManager = FileManager::standard(),
                                      .alerts = m_alerts,
                                      .filePanels = m_panels,
                                      .webSite = {},
                                      .openUrl = {},
                                      .mainQueue = m_queue,
                                      .makeSearch = {}},
            CameraSettingsHandlers{
                .save = [this](const CameraList &list, ChangedList) { return m_store.save(list); },
                .reload = [this] { return m_store.load(); },
                .close = [] {},
                .keyDown = {}});
        m_editor->show(0, false, nullptr);
        draw();
        m_figures.opening.push_back(since(timer));
    }

    void measure() {
        QScrollBar *bar = m_editor->window().tableView().verticalScrollBar();
        for (int step = 0; step < 100; ++step) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + 120); // one notch of a mouse wheel
            draw();
            m_figures.scrolling.push_back(since(timer));
        }
        QElapsedTimer timer;
        timer.start();
        m_editor->sortCameras(Qt::AscendingOrder);
        draw();
        m_figures.sorting.push_back(since(timer));
        timer.restart();
        m_editor->save();
        m_figures.saving.push_back(since(timer));
    }

  private:
    void draw() {
        QCoreApplication::processEvents();
        m_editor->window().render(&m_screen);
    }

    CameraConfigurationStore m_store;
    Figures &m_figures;
    MessageBoxAlerts m_alerts{[] { return nullptr; }};
    QtFilePanels m_panels;
    QtMainQueue m_queue;
    QImage m_screen{QSize(900, 620), QImage::Format_ARGB32_Premultiplied};
    std::unique_ptr<CameraSettingsController> m_editor;
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int n = 1; n < argc; ++n)
        sizes.push_back(std::max(QString::fromLocal8Bit(argv[n]).toInt(), 1));
    if (sizes.empty())
        sizes = {10, 1000, 10'000};
    std::printf(
        "| Rows | open | scroll a notch | sort | check and store |\n|---:|---:|---:|---:|---:|\n");
    for (const int rows : sizes) {
        Figures figures;
        for (int run = 0; run < 7; ++run) {
            const QTemporaryDir folder;
            Editor(camerasOf(rows), folder.path(), figures).measure();
        }
        std::printf("| %d | %.1f | %.1f | %.1f | %.1f |\n", rows, median(figures.opening),
                    median(figures.scrolling), median(figures.sorting), median(figures.saving));
    }
    return 0;
}
