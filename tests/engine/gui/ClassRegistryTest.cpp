// The runtime class registry: records found by exact name, objects made by their factories, and classes
// of the program registered the same way.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "engine/gui/NoltButton.h"
#include "engine/gui/NoltDlg.h"
#include "engine/gui/NoltEdit.h"
#include "engine/gui/NoltListBox.h"
#include "engine/gui/NoltSlider.h"

namespace {

// Adds nothing but the class macros, which give it a record of its own; a class outside the engine
// can thus be found by name and created like the built-in ones.
class CTestSkinButton : public CNoltButton {
    NOLT_DECLARE_CLASS(CTestSkinButton)
};
NOLT_IMPLEMENT_CLASS(CTestSkinButton, CNoltButton);

TEST(ClassRegistry, NamesAreMatchedExactly)
{
    // The names that must fail differ in case, by one letter more, by one letter less, or are
    // empty, so a comparison of prefixes in either direction would be caught.
    const struct {
        const char* name;
        CNoltClass* record;
    } cases[] = {
        {"CNoltDlg", CNoltDlg::GetThisClass()},
        {"CNoltWnd", CNoltWnd::GetThisClass()},
        {"CNoltObject", CNoltObject::GetThisClass()},
        {"CNoltClass", CNoltClass::GetThisClass()},
        {"CNoltEdit", CNoltEdit::GetThisClass()},
        {"CTestSkinButton", CTestSkinButton::GetThisClass()},
        {"cnoltdlg", nullptr},
        {"CNoltDlgX", nullptr},
        {"CNoltDl", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNoltClass::FromName(CNoltString(c.name)), c.record) << c.name;
}

TEST(ClassRegistry, RecordsDescribeTheirClasses)
{
    const struct {
        CNoltClass* record;
        const char* name;
        uint32_t size;
        // The direct base, not the root: CTestSkinButton must give CNoltButton. Only CNoltObject
        // has none, and CNoltClass has a record like the others.
        CNoltClass* base;
    } cases[] = {
        {CNoltObject::GetThisClass(), "CNoltObject", sizeof(CNoltObject), nullptr},
        {CNoltWnd::GetThisClass(), "CNoltWnd", sizeof(CNoltWnd), CNoltObject::GetThisClass()},
        {CNoltButton::GetThisClass(), "CNoltButton", sizeof(CNoltButton), CNoltWnd::GetThisClass()},
        {CNoltListBox::GetThisClass(), "CNoltListBox", sizeof(CNoltListBox), CNoltWnd::GetThisClass()},
        {CNoltSlider::GetThisClass(), "CNoltSlider", sizeof(CNoltSlider), CNoltWnd::GetThisClass()},
        {CNoltDlg::GetThisClass(), "CNoltDlg", sizeof(CNoltDlg), CNoltWnd::GetThisClass()},
        {CNoltEdit::GetThisClass(), "CNoltEdit", sizeof(CNoltEdit), CNoltWnd::GetThisClass()},
        {CNoltClass::GetThisClass(), "CNoltClass", sizeof(CNoltClass), CNoltObject::GetThisClass()},
        {CTestSkinButton::GetThisClass(), "CTestSkinButton", sizeof(CTestSkinButton), CNoltButton::GetThisClass()},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.record->GetName(), c.name);
        EXPECT_EQ(c.record->GetObjectSize(), c.size) << c.name;
        EXPECT_EQ(c.record->GetBase(), c.base) << c.name;
    }
}

TEST(ClassRegistry, FactoriesMakeObjectsThatKnowTheirRecord)
{
    for (const char* name : {"CNoltEdit", "CNoltSlider", "CTestSkinButton", "CNoltObject"}) {
        CNoltClass* record = CNoltClass::FromName(CNoltString(name));
        ASSERT_NE(record, nullptr) << name;
        // The caller owns the new object, which is deleted here through the base class.
        std::unique_ptr<CNoltObject> object(record->CreateObject());
        ASSERT_NE(object, nullptr) << name;
        // Asked through the base pointer, the object must still name its own class, so
        // CTestSkinButton may not answer with the record of CNoltButton.
        EXPECT_EQ(object->GetRuntimeClass(), record) << name;
    }
    // A matching record does not prove what the factory built; the cast checks the real type.
    std::unique_ptr<CNoltObject> edit(CNoltEdit::GetThisClass()->CreateObject());
    EXPECT_NE(dynamic_cast<CNoltEdit*>(edit.get()), nullptr);
    // A record made by hand is not linked to the others, so it has no next one either.
    CNoltClass empty;  // no factory
    EXPECT_EQ(empty.CreateObject(), nullptr);
    EXPECT_EQ(empty.GetNext(), nullptr);
}

TEST(ClassRegistry, SerializeWritesTheNameLengthAndTheName)
{
    struct Archive : CNoltArchive {
        void Write(const void* data, uint32_t count) override { bytes.append(static_cast<const char*>(data), count); }
        std::string bytes;
    } archive;
    CNoltDlg::GetThisClass()->Serialize(&archive);
    // The count is four bytes, lowest first, then eight characters without a closing zero: 12 in
    // all. The length is passed because the zeros would otherwise end the string after one byte.
    // The literal is split because the C of the name would be read as another hex digit of the
    // last escape.
    EXPECT_EQ(archive.bytes, std::string("\x08\x00\x00\x00"
                                         "CNoltDlg",
                                         12));
}

}  // namespace
