#include "hosts/qt/PlayOptions.h"

#include "emulation/PCE.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStringList>
#include <functional>

namespace tessel {

namespace {
// A submenu of items of which one is checked at a time; each calls `choose` with its place.
template <size_t N>
void AddChoices(QObject* owner, QMenu& menu, const QString& title, std::array<QAction*, N>& items,
                const QStringList& captions, const std::function<void(int)>& choose) {
    QMenu* submenu = menu.addMenu(title);
    auto* group = new QActionGroup(owner);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        QAction* item = submenu->addAction(captions[i]);
        item->setCheckable(true);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, owner, [choose, i] { choose(i); });
        items[size_t(i)] = item;
    }
}
} // namespace

TPlayOptions::TPlayOptions(QObject* parent, QMenu& menu, Settings& settings)
    : QObject(parent), settings_(settings) {
    QStringList runAhead = {"&Off"};
    for (int frames = 1; frames <= RunAheadMax; ++frames)
        runAhead << QString("&%1 Frame%2").arg(frames).arg(frames > 1 ? "s" : "");
    AddChoices(this, menu, "R&un-Ahead", runAheadItems, runAhead, [this](int frames) {
        settings_.runAhead = frames;
        PceSetRunAhead(frames);
    });
    AddChoices(this, menu, "Re&gion", regionItems,
               {"&Auto (by the card image)", "&PC Engine", "&TurboGrafx-16"}, [this](int region) {
                   settings_.region = static_cast<Region>(region);
                   PceSetRegion(settings_.region);
               });
    ShowChecks();
}

void TPlayOptions::Apply() {
    PceSetRunAhead(settings_.runAhead);
    PceSetRegion(settings_.region);
    ShowChecks();
}

void TPlayOptions::ShowChecks() {
    runAheadItems[size_t(settings_.runAhead)]->setChecked(true);
    regionItems[size_t(settings_.region)]->setChecked(true);
}

} // namespace tessel
