/*
 * Keeps viewing and choosing a hero apart: the viewed hero lives in the portraits' wasChoose
 * flags, the chosen one in the saved keys built by progress::HeroKey. A tapped portrait marks
 * itself viewed, swaps the picture and name, and has the select button run Check, which sets label
 * and ticks from the saved key. Pressing the button runs Change, which flips that key and clears
 * the other heroes' keys.
 */
#include "menus/hero_room.h"

#include "battle/progress.h"

namespace menus {

namespace {
constexpr const char* kSelect = "SELECT";
constexpr const char* kDeselect = "DESELECT";
}  // namespace

// ---------------------------------------------------------------- portraits

void Choose_Hero::Reflect(eng::Reflector<Choose_Hero>& r) {
  r.field("_text", &Choose_Hero::_text);
  r.field("_image", &Choose_Hero::_image);
  r.field("Image_choose", &Choose_Hero::Image_choose);
  r.field("index", &Choose_Hero::index);
  r.field("heroName", &Choose_Hero::heroName);
  r.method("Choose", &Choose_Hero::Choose);
}

void Choose_Hero::Validate(eng::LoadContext& ctx) const {
  if (index >= 1) return;
  eng::FieldScope f(ctx, "index");
  ctx.Fail("heroes count from 1");
}

// The room opens on hero 1 every time the map loads.
void Choose_Hero::Start() {
  _chooses.clear();
  for (auto* c : eng::TheWorld().FindObjectsOfType<Choose_Hero>()) _chooses.push_back(c);
  if (index == 1) Choose();
}

void Choose_Hero::Choose() {
  if (Image_choose) Image_choose->setPosition(gameObject()->position());
  // The sweep covers this portrait too, so its own flag has to be set afterwards; that leaves one
  // viewed portrait for Viewed to find.
  for (auto& c : _chooses)
    if (c) c->wasChoose = false;
  wasChoose = true;
  // Hero 3 shows entry 2 and hides the others; an index past the last picture hides them all.
  for (int i = 0; i < static_cast<int>(_image.size()); ++i)
    if (auto* img = _image[i].get()) img->gameObject()->SetActive(i == index - 1);
  if (_text && !heroName.empty()) _text->text = heroName;
  // If this runs before the button's Start, the button's portrait list is still empty and Check
  // returns early; the button's Start then calls Check itself, so either order ends with the right
  // label.
  if (auto* button = Click_Choose_hero::_instance.get()) button->Check();
}

// ---------------------------------------------------------------- select button

void Click_Choose_hero::Reflect(eng::Reflector<Click_Choose_hero>& r) {
  r.field("_text", &Click_Choose_hero::_text);
  r.field("correct_image", &Click_Choose_hero::correct_image);
  r.method("Change", &Click_Choose_hero::Change);
}

void Click_Choose_hero::Awake() {
  if (!_instance) _instance = this;
}

// The ticks start from the saved keys, so a hero chosen in an earlier visit
// shows its tick even while another hero is viewed.
void Click_Choose_hero::Start() {
  Collect();
  for (auto& c : _choose)
    if (c) Tick(c->index, progress::Flag(progress::HeroKey(c->index)));
  Check();
}

void Click_Choose_hero::Collect() {
  _choose.clear();
  for (auto* c : eng::TheWorld().FindObjectsOfType<Choose_Hero>()) _choose.push_back(c);
}

Choose_Hero* Click_Choose_hero::Viewed() const {
  for (auto& c : _choose)
    if (c && c->wasChoose) return c.get();
  return nullptr;
}

void Click_Choose_hero::Tick(int hero, bool on) {
  // Hero numbers without a tick are skipped: with three ticks, hero 4 changes nothing.
  if (hero >= 1 && hero <= static_cast<int>(correct_image.size()))
    if (auto* t = correct_image[hero - 1].get()) t->SetActive(on);
}

void Click_Choose_hero::TickOnly(int hero) {
  for (int n = 1; n <= static_cast<int>(correct_image.size()); ++n) Tick(n, n == hero);
}

// Viewing a hero who is not chosen keeps the chosen hero's tick.
void Click_Choose_hero::Check() {
  // With no portrait marked as viewed, the last one found stays in use.
  if (Choose_Hero* v = Viewed()) _main = v;
  Choose_Hero* main = _main.get();
  if (!main) return;
  int chosen = progress::Get(progress::HeroKey(main->index));
  if (chosen == 1) {
    TickOnly(main->index);
    if (_text) _text->text = kDeselect;
  } else if (chosen == 0) {
    Tick(main->index, false);
    if (_text) _text->text = kSelect;
  }
}

void Click_Choose_hero::Change() {
  // Unlike Check, this takes over an empty result too, so a press with no hero viewed changes
  // nothing.
  _main = Viewed();
  Choose_Hero* main = _main.get();
  if (!main) return;
  std::string key = progress::HeroKey(main->index);
  int chosen = progress::Get(key);
  if (chosen == 0) {
    progress::Set(key, 1);
    if (_text) _text->text = kDeselect;
    TickOnly(main->index);
    // Clearing the other keys keeps at most one hero chosen: with hero 2 chosen and hero 3 viewed,
    // key 3 becomes 1 and key 2 becomes 0.
    for (auto& c : _choose)
      if (c && c.get() != main) progress::Set(progress::HeroKey(c->index), 0);
  } else if (chosen == 1) {
    progress::Set(key, 0);
    if (_text) _text->text = kSelect;
    Tick(main->index, false);
  }
}

}  // namespace menus
