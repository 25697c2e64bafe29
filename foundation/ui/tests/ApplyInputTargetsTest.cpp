// A window's controls closed to input as its input targets say.
#include "ApplyInputTargets.h"
#include "Component.h"
#include "InputTarget.h"

#include "../../core/tests/InputTablesTestSupport.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <map>
#include <string>

namespace {

// A receiving window's edits: two closed by their rows, one closed but
// marked with a Tag, one open, one without a row, one inside a frame.
class ApplyInputTargetsTest : public InputTablesTest {
 protected:
  void SetUp() override {
    InputTablesTest::SetUp();
    for (const char* row : {"('WarehousingForm','EditGoodsName',1)", "('WarehousingForm','EditCode',0)",
                            "('WarehousingForm','EditMemo',1)", "('WarehousingForm','EditInner',1)",
                            "('WarehousingForm','Frame',1)", "('DeliveryForm','EditCode',1)"})
      ASSERT_TRUE(db().Execute(std::string("INSERT INTO 入力対象 (FORM_NAME,CTRL_NAME,INPUT_NG) VALUES ") + row));
    ASSERT_TRUE(LoadInputTargets());

    form.setObjectName(QStringLiteral("WarehousingForm"));
    for (const char* name : {"EditGoodsName", "EditCode", "EditMemo", "EditOther"}) Add(&form, name);
    kv::SetTag(edits["EditMemo"], 1);
    auto* frame = new QGroupBox(&form);
    frame->setObjectName(QStringLiteral("Frame"));
    kv::SetTag(frame, 2);
    Add(frame, "EditInner");
    auto* spin = new QSpinBox(&form);  // its inner edit is part of it
    spin->setObjectName(QStringLiteral("SpinCount"));
  }

  void Add(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    edits[name] = e;
  }

  // What the stand-in lock does to a control, and the order it was called in.
  kv::InputControlLock Lock() {
    return [this](QWidget* w) {
      locked += w->objectName().toStdString() + " ";
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
    };
  }

  std::string ReadOnlyEdits() {
    std::string out;
    for (const auto& [name, e] : edits)
      if (e->isReadOnly()) out += name + " ";
    return out;
  }

  QWidget form;
  std::map<std::string, QLineEdit*> edits;
  std::string locked;
};

TEST_F(ApplyInputTargetsTest, LocksTheClosedControlsWithoutATag) {
  ApplyInputTargets(&form, QStringLiteral("WarehousingForm"), Lock());
  EXPECT_EQ(locked, "EditGoodsName EditInner ");
  EXPECT_EQ(ReadOnlyEdits(), "EditGoodsName EditInner ");
}

TEST_F(ApplyInputTargetsTest, TargetsOfAnotherWindowDoNotApply) {
  ApplyInputTargets(&form, QStringLiteral("DeliveryForm"), Lock());
  EXPECT_EQ(ReadOnlyEdits(), "EditCode ");
  locked.clear();
  ApplyInputTargets(&form, QStringLiteral("StocktakingForm"), Lock());
  EXPECT_EQ(locked, "");
}

TEST_F(ApplyInputTargetsTest, LockingAllPassesOverTaggedControlsAndInnerParts) {
  kv::LockOwnedInputControls(&form, Lock());
  EXPECT_EQ(locked, "EditGoodsName EditCode EditOther EditInner SpinCount ");
  EXPECT_EQ(ReadOnlyEdits(), "EditCode EditGoodsName EditInner EditOther ");
}

}  // namespace
