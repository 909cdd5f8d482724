/*
 * Adds the menu behaviours to the shared type registry in one call, which has to come before
 * loading data that names them; a new behaviour needs its own line here.
 */
#include "menus/resume_offer.h"
#include "menus/menus_types.h"

#include "menus/hero_room.h"
#include "menus/level_map.h"
#include "menus/menu_column.h"
#include "menus/menu_manager.h"
#include "menus/upgrade_tree.h"

namespace menus {

void RegisterMenuTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Menu_Manager>();
  r.add<ChangeMode>();
  r.add<MenuColumn>();
  r.add<ResumeOffer>();
  r.add<ResumeNotice>();
  r.add<Level>();
  r.add<Show_Info_Map>();
  r.add<ShowNumberStar>();
  r.add<Select_Upgrade>();
  r.add<Choose_Hero>();
  r.add<Click_Choose_hero>();
}

}  // namespace menus
