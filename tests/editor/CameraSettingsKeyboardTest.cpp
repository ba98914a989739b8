// Tests of keyboard operation, the clipboard and accessibility in the editor.

#include "CameraSettingsFixture.h"

#include <QAccessible>
#include <QClipboard>

namespace lumvik {
namespace {

using namespace test;
using namespace Qt::StringLiterals;

TEST_F(CameraSettings, TabMovesFromTheTableThroughEveryButtonAndBack) {
    open({u"a"_s, u"b"_s});
    ASSERT_EQ(QApplication::focusWidget(), &table());
    QStringList reached;
    do {
        key(Qt::Key_Tab);
        if (const auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            reached.append(button->text());
    } while (QApplication::focusWidget() != &table());
    EXPECT_EQ(reached, (QStringList{u"Add Camera"_s, u"Find Cameras…"_s, u"Remove"_s, u"A–Z"_s,
                                    u"Z–A"_s, u"Import…"_s, u"Export…"_s, u"Cancel"_s, u"Save"_s}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), &table());
}

TEST_F(CameraSettings, CurrentCellIsHighlightedWhileTheTableHasTheFocus) {
    open({u"a"_s, u"b"_s});
    const auto edge = [this](int column) {
        const QRect field = CameraFieldDelegate::fieldRect(table().visualRect(cell(0, column)));
        return table().viewport()->grab().toImage().pixelColor(field.center().x(), field.top());
    };
    const QColor marked = edge(nameColumn);
    EXPECT_NE(marked, edge(addressColumn));
    key(Qt::Key_Right);
    EXPECT_EQ(edge(addressColumn), marked);
    EXPECT_NE(edge(nameColumn), marked);
    key(Qt::Key_Tab); // Moves the focus to the buttons.
    EXPECT_NE(edge(addressColumn), marked);
}

TEST_F(CameraSettings, F2AndTypingOnADragHandleEditTheNameInTheSameRow) {
    open({u"a"_s, u"b"_s});
    click(1, CameraListModel::order);
    key(Qt::Key_F2);
    expectEdited(1, nameColumn);
    key(Qt::Key_Escape);
    click(0, CameraListModel::order);
    type(u"new"_s);
    EXPECT_EQ(names(), (QStringList{u"new"_s, u"b"_s}));
}

TEST_F(CameraSettings, LeftAndHomeKeysStopAtTheNameColumn) {
    open({u"a"_s});
    for (const Qt::Key each : {Qt::Key_Left, Qt::Key_Home}) {
        key(Qt::Key_Right);
        key(each);
        key(each);
        EXPECT_EQ(table().currentIndex(), cell(0, nameColumn));
    }
}

TEST_F(CameraSettings, SpaceKeyStartsAnEditAndKeepsTheText) {
    open({u"a"_s});
    key(Qt::Key_Space);
    expectEdited(0, nameColumn);
    EXPECT_EQ(names(), QStringList(u"a"_s));
}

TEST_F(CameraSettings, DeleteKeyRemovesTheSelectedCamera) {
    open({u"a"_s, u"b"_s, u"c"_s}, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
    key(Qt::Key_Delete);
    key(Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList(u"a"_s)) << "the last camera cannot be removed";
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, FocusMovesToTheTableWhenTheRemoveButtonIsDisabled) {
    open({u"b"_s, u"a"_s, u"c"_s});
    window().removeButton->setFocus();
    key(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), window().removeButton);
    key(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), &table());
    EXPECT_EQ(names(), QStringList(u"c"_s));
}

TEST_F(CameraSettings, PasteCutAndUndoUpdateTheDraft) {
    open({u"a"_s});
    QGuiApplication::clipboard()->setText(u"rtsp://pasted.example/\n"_s);
    doubleClick(0, addressColumn);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft().first().url.trimmed(), u"rtsp://pasted.example/"_s);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(draft().first(), cameraNamed(u"a"_s));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(draft().first().url, QString());
}

TEST_F(CameraSettings, LongTextIsNotTruncatedByAnEdit) {
    const QString longText = u"rtsp://a.example/"_s.leftJustified(8191, u'x');
    open(CameraList{{u"a"_s, longText}});
    doubleClick(0, addressColumn);
    key(Qt::Key_Return);
    EXPECT_EQ(draft().first().url, longText);
    doubleClick(0, addressColumn);
    key(Qt::Key_End);
    type(u"y"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(draft().first().url, longText + u'y');
}

TEST_F(CameraSettings, EditContinuesAfterAnotherWindowHadTheFocus) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"half"_s);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_NE(field(), nullptr);
    type(u" way"_s);
    EXPECT_EQ(names(), QStringList(u"half way"_s));
}

TEST_F(CameraSettings, AddingWhileAnotherWindowHasTheFocusEndsTheEdit) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    type(u"half"_s);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    editor->addCamera(); // Assistive technology can press a button of an inactive window.
    EXPECT_EQ(names(), (QStringList{u"half"_s, u"b"_s, u"New Camera"_s}));
    EXPECT_EQ(table().currentIndex(), cell(2, nameColumn));
    EXPECT_NE(table().indexWidget(cell(2, nameColumn)), nullptr)
        << "the name of the new camera is being edited";
    EXPECT_EQ(table().indexWidget(cell(0, nameColumn)), nullptr);
}

TEST_F(CameraSettings, DragHandleHasAnAccessibleText) {
    open({u"a"_s});
    EXPECT_EQ(cell(0, CameraListModel::order).data(Qt::AccessibleTextRole).toString(),
              u"Drag to reorder"_s);
}

TEST_F(CameraSettings, AccessibleTextOfAnAddressContainsOnlyTheHost) {
    open({u"a"_s});
    const QModelIndex address = cell(0, CameraListModel::address);
    table().model()->setData(address, u"rtsp://user:s3cret@camera.example/1"_s, Qt::EditRole);
    EXPECT_EQ(address.data(Qt::AccessibleTextRole).toString(), u"Camera at camera.example"_s);
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&table());
    ASSERT_NE(interface, nullptr);
    ASSERT_NE(interface->tableInterface(), nullptr);
    QAccessibleInterface *spoken = interface->tableInterface()->cellAt(0, CameraListModel::address);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), u"Camera at camera.example"_s);
}

} // namespace
} // namespace lumvik
