// The rig model chosen by name from Hamlib's own list, narrowed by a search.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "shell/PttSettingsDialog.h"

namespace {

QStringList Items(const QComboBox& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
  return items;
}

TEST(CatRigs, HamlibsListComesThroughTheCatModule) {
  const std::vector<TCatRig> rigs = ListCatRigs();
  ASSERT_GT(rigs.size(), 100u);
  // Hamlib's own test rigs: model 1 is its dummy, 2 its network rig server.
  const auto dummy = std::find_if(rigs.begin(), rigs.end(), [](const TCatRig& rig) { return rig.Model == 1; });
  ASSERT_NE(dummy, rigs.end());
  EXPECT_EQ(dummy->Name, "Dummy");
}

TEST(CatRigs, TheSearchNarrowsTheListAndKeepsTheChosenRig) {
  TPttSettings settings;
  settings.Method = TPttMethod::kCat;
  settings.CatModel = 1035;
  TPttSettingsDialog dialog(settings, nullptr);
  dialog.SetCatRigs({{1035, "Yaesu", "FT-991"}, {3073, "Icom", "IC-7300"}, {1, "Hamlib", "Dummy"}});
  EXPECT_EQ(Items(*dialog.CatModelList()),
            (QStringList{"Hamlib Dummy (1)", "Icom IC-7300 (3073)", "Yaesu FT-991 (1035)"}));
  EXPECT_EQ(dialog.CatModel(), 1035);

  dialog.CatSearchEdit()->setText("ic-73");
  EXPECT_EQ(Items(*dialog.CatModelList()), (QStringList{"Icom IC-7300 (3073)", "Yaesu FT-991 (1035)"}));
  EXPECT_EQ(dialog.CatModel(), 1035) << "the search alone chooses nothing";
  dialog.CatModelList()->setCurrentIndex(dialog.CatModelList()->findData(3073));
  EXPECT_EQ(dialog.Settings().CatModel, 3073);

  // A number Hamlib's list lacks can still be given.
  dialog.CatSearchEdit()->setText("29001");
  dialog.CatModelList()->setCurrentIndex(dialog.CatModelList()->findData(29001));
  EXPECT_EQ(dialog.CatModelList()->currentText(), "Model 29001");
  EXPECT_EQ(dialog.Settings().CatModel, 29001);
}

}  // namespace
