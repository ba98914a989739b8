#include "editor/CameraListRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;

TEST(ValidatedCameras, NamesAndAddressesAreTrimmed) {
    const CameraList draft{{u"  Front door\n"_s, u"\t RTSP://camera.example/A \n"_s}};
    const auto validated = validatedCameras(draft);
    ASSERT_TRUE(validated);
    EXPECT_EQ(*validated, (CameraList{{u"Front door"_s, u"RTSP://camera.example/A"_s}}));
}

TEST(ValidatedCameras, EmptyListIsRefused) {
    const auto validated = validatedCameras({});
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.error().title, u"Add a camera"_s);
    EXPECT_EQ(validated.error().message, u"Lumvik needs at least one camera."_s);
    EXPECT_FALSE(validated.error().row);
}

TEST(ValidatedCameras, BlankNameIsReportedWithItsRowNumber) {
    const CameraList draft{{u"One"_s, u"rtsp://one/"_s}, {u" \t"_s, u"rtsp://two/"_s}};
    const auto validated = validatedCameras(draft);
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.error().title, u"Camera name required"_s);
    EXPECT_EQ(validated.error().message, u"Enter a name for camera 2."_s);
    EXPECT_EQ(validated.error().row, 1);
    EXPECT_EQ(validated.error().field, CameraField::name);
}

TEST(ValidatedCameras, BadAddressIsReportedWithTheCamerasName) {
    const CameraList draft{{u" Yard "_s, u"http://yard/"_s}, {u""_s, u""_s}};
    const auto validated = validatedCameras(draft);
    ASSERT_FALSE(validated) << "the first invalid row is reported";
    EXPECT_EQ(validated.error().title, u"Check "_s);
    EXPECT_EQ(validated.error().nameInTitle, u"Yard"_s);
    EXPECT_EQ(validated.error().message, u"Enter a full RTSP address beginning with rtsp://."_s);
    EXPECT_EQ(validated.error().row, 0);
    EXPECT_EQ(validated.error().field, CameraField::address);
}

TEST(ValidatedCameras, NameIsCheckedBeforeTheAddressOfTheSameRow) {
    const auto validated = validatedCameras({{u""_s, u"nonsense"_s}});
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.error().field, CameraField::name);
}

TEST(ValidatedCameras, MessagesContainNoAddress) {
    const auto validated = validatedCameras({{u"Yard"_s, u"http://u:s3cret@yard/"_s}});
    ASSERT_FALSE(validated);
    EXPECT_FALSE((validated.error().title + validated.error().message).contains(u"s3cret"_s));
}

QStringList namesOf(const CameraList &cameras) {
    QStringList names;
    for (const Camera &camera : cameras)
        names.append(camera.name);
    return names;
}

TEST(SortedByName, IgnoresCase) {
    const CameraList cameras{{u"beta"_s, {}}, {u"Alpha"_s, {}}, {u"gamma"_s, {}}};
    EXPECT_EQ(namesOf(sortedByName(cameras, Qt::AscendingOrder)),
              (QStringList{u"Alpha"_s, u"beta"_s, u"gamma"_s}));
    EXPECT_EQ(namesOf(sortedByName(cameras, Qt::DescendingOrder)),
              (QStringList{u"gamma"_s, u"beta"_s, u"Alpha"_s}));
}

TEST(SortedByName, EqualNamesKeepTheirOrder) {
    const CameraList cameras{{u"yard"_s, u"1"_s}, {u"Door"_s, u"2"_s}, {u"YARD"_s, u"0"_s}};
    EXPECT_EQ(namesOf(sortedByName(cameras, Qt::AscendingOrder)),
              (QStringList{u"Door"_s, u"yard"_s, u"YARD"_s}));
    EXPECT_EQ(namesOf(sortedByName(cameras, Qt::DescendingOrder)),
              (QStringList{u"yard"_s, u"YARD"_s, u"Door"_s}));
}

TEST(SortedByName, SortsAccentedLettersInTheOrderOfTheUsersLanguage) {
    const QLocale before;
    QLocale::setDefault(QLocale(u"de_DE"_s));
    EXPECT_EQ(
        namesOf(sortedByName({{u"Zaun"_s, {}}, {u"Über"_s, {}}, {u"uhr"_s, {}}, {u"Tür"_s, {}}},
                             Qt::AscendingOrder)),
        (QStringList{u"Tür"_s, u"Über"_s, u"uhr"_s, u"Zaun"_s}));
    EXPECT_TRUE(namesAreAlike(u"TÜR"_s, u"tür"_s));
    QLocale::setDefault(before);
}

TEST(CameraRemoval, NeedsTwoCamerasAndASelection) {
    EXPECT_FALSE(canRemoveCamera(0, false));
    EXPECT_FALSE(canRemoveCamera(1, true));
    EXPECT_FALSE(canRemoveCamera(2, false));
    EXPECT_TRUE(canRemoveCamera(2, true));
}

TEST(CameraRemoval, SelectsTheNextRowOrTheNewLastRow) {
    EXPECT_EQ(rowAfterRemoving(0, 2), 0);
    EXPECT_EQ(rowAfterRemoving(1, 2), 1);
    EXPECT_EQ(rowAfterRemoving(2, 2), 1);
}

TEST(DraggedRow, IsTheNumberOfAnExistingRow) {
    EXPECT_EQ(draggedRow(u"0"_s, 3), 0);
    EXPECT_EQ(draggedRow(u"2"_s, 3), 2);
    EXPECT_EQ(draggedRow(u"+1"_s, 3), 1);
    for (const QString &text :
         {u"3"_s, u"-1"_s, u""_s, u"1.0"_s, u" 1"_s, u"0x1"_s, u"one"_s, u"99999999999"_s, u"1 "_s})
        EXPECT_EQ(draggedRow(text, 3), std::nullopt) << text.toStdString();
}

TEST(Drop, DestinationBelowTheSourceIsOneRowLessThanTheGap) {
    EXPECT_EQ(destinationOfDrop(0, 3), 2);
    EXPECT_EQ(destinationOfDrop(3, 0), 0);
    EXPECT_EQ(destinationOfDrop(1, 1), 1) << "the gap above the row itself";
    EXPECT_EQ(destinationOfDrop(1, 2), 1) << "the gap below the row itself";
}

TEST(Drop, MovesOneRowAndKeepsTheOthersInOrder) {
    for (int count = 1; count <= 5; ++count) {
        for (int source = 0; source < count; ++source) {
            for (int gap = 0; gap <= count; ++gap) {
                // The expected order: insert a placeholder into the gap, remove the original row,
                // and put the row in the place of the placeholder.
                QList<int> expected;
                for (int each = 0; each < count; ++each)
                    expected.append(each);
                QList<int> moved = expected;
                expected.insert(gap, -1);
                expected.removeOne(source);
                expected.replace(expected.indexOf(-1), source);
                moved.move(source, destinationOfDrop(source, gap));
                EXPECT_EQ(moved, expected) << count << ' ' << source << ' ' << gap;
            }
        }
    }
}

const CameraList savedList{{u"Front"_s, u"rtsp://front/"_s},
                           {u"Yard"_s, u"rtsp://yard/"_s},
                           {u"Garage"_s, u"rtsp://garage/"_s}};

TEST(SelectionAfterSaving, FollowsTheSameCamera) {
    EXPECT_EQ(selectionAfterSaving(1, savedList, {savedList.at(2), savedList.at(1)}), 1);
    EXPECT_EQ(selectionAfterSaving(2, savedList, {savedList.at(2), savedList.at(2)}), 0)
        << "the first of two equal cameras";
}

TEST(SelectionAfterSaving, FollowsTheNameWhenTheAddressChanged) {
    EXPECT_EQ(
        selectionAfterSaving(1, savedList,
                             {savedList.at(0), {u"YARD"_s, u"rtsp://new/"_s}, {u"Yard"_s, u"x"_s}}),
        1);
}

TEST(SelectionAfterSaving, PrefersTheSameCameraOverTheSameName) {
    EXPECT_EQ(selectionAfterSaving(1, savedList, {{u"yard"_s, u"rtsp://new/"_s}, savedList.at(1)}),
              1);
}

TEST(SelectionAfterSaving, KeepsTheRowOrTakesTheLastOneWithoutAMatch) {
    const CameraList two{{u"One"_s, u"rtsp://1/"_s}, {u"Two"_s, u"rtsp://2/"_s}};
    EXPECT_EQ(selectionAfterSaving(0, savedList, two), 0);
    EXPECT_EQ(selectionAfterSaving(1, savedList, two), 1);
    EXPECT_EQ(selectionAfterSaving(2, savedList, two), 1);
    EXPECT_EQ(selectionAfterSaving(-1, {}, two), 0) << "no camera was shown before";
    EXPECT_EQ(selectionAfterSaving(7, savedList, two), 1);
}

} // namespace
} // namespace lumvik
