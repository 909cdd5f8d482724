#include "towers/turret.h"

#include <algorithm>
#include <string>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "game/template_paths.h"
#include "presentation/feedback.h"
#include "towers/tower_common.h"

namespace towers {

namespace {

const eng::Vec3 kShortOfGoldLift{0, 0.55f, 0};  // the note sits above the button

// What each button kind previews, says and builds.
struct Kind {
  const char* button;
  const eng::CodePath* zone;  // level 0 of its range displays
  const char* label;
  const char* build;  // construction picture; the site reads the tower back from it
};
constexpr Kind kKinds[] = {
    {"Barrack", &paths::BarrackZone, "Nha Barrack", "BarrackBuild"},
    {"Archer", &paths::ArcherZone, "Nha Archer", "ArcherBuild"},
    {"Cannon", &paths::CannonZone, "Nha Cannon", "CannonBuild"},
    {"Mage", &paths::MageZone, "Nha Mage", "MageBuild"},
};

const Kind* KindOf(const std::string& button) {
  for (auto& k : kKinds)
    if (button == k.button) return &k;
  return nullptr;
}

// The other buttons' checks wait this long, so they see which button the
// press landed on; the menu that closes waits as long again.
constexpr float kSettle = 0.1f;
constexpr float kTintInterval = 0.5f;

}  // namespace

void Turret::Reflect(eng::Reflector<Turret>& r) {
  r.field("cost", &Turret::cost);
  r.method("setonclicktrue", &Turret::setonclicktrue);
  r.method("Check", &Turret::Check);
  r.method("CheckEnoughMoney", &Turret::CheckEnoughMoney);
}

void Turret::Start() {
  eng::GameObject* self = gameObject();
  _sprite = self->GetComponent<eng::SpriteRenderer>();
  allowclick = false;
  _turrets.clear();
  for (auto* t : eng::TheWorld().FindObjectsOfType<Turret>()) _turrets.emplace_back(t);
  // The spot, not the menu: the menu may be moved to stay in view.
  eng::GameObject* menu = self->parent();
  eng::GameObject* spot = menu ? menu->parent() : nullptr;
  nodeposition = spot ? spot->position() : menu ? menu->position() : self->position();
  coll = self->GetComponent<eng::Collider2D>();
  if (auto* labels = eng::TheWorld().Find("Canvas_Tower")) {
    UI_Interface = labels->GetComponent<eng::Canvas>();
    if (auto* plate = labels->GetChild(0))
      if (auto* line = plate->GetChild(0)) _text = line->GetComponent<eng::Text>();
  }
  InvokeRepeating("CheckEnoughMoney", 0, kTintInterval);
}

void Turret::Update() {
  // The menu may have moved into view; the range stays on the spot.
  if (Zone) Zone->setPosition(SpotPosition());
  // The press that opened the menu must not count as a press elsewhere.
  if (!allowclick && !wascall) {
    wascall = true;
    Invoke("setonclicktrue", kSettle);
  }
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  bool pressed = eng::Input::GetMouseButtonDown();
  if (hit && hit == coll.get()) {
    waspick = true;
  } else if (hit) {
    waspick = false;
    if (pressed && allowclick) Invoke("Check", kSettle);
  } else if (pressed) {
    waspick = false;
    number = 0;
    HideUI();
    CloseMenuSoon();
  }
}

void Turret::OnMouseDown() {
  // A check still pending from an earlier press on another button must not
  // undo this tap.
  CancelInvoke("Check");
  waspick = true;
  audio::SoundTower::Play(&audio::SoundTower::Click);
  if (battle::Manager::money < cost) {
    presentation::ShowNotice(paths::ShortOfGold.path(), gameObject()->position() + kShortOfGoldLift,
                             cost - battle::Manager::money, true);
    return;
  }
  ++number;
  ShowZone();
  Show_UI_Text();
  if (number <= 1) return;
  HideUI();
  battle::Manager::money -= cost;
  if (auto* m = battle::Manager::_instance.get()) m->setcoin();
  number = 0;
  BuildTower();
}

eng::Vec3 Turret::SpotPosition() const {
  eng::GameObject* menu = gameObject()->parent();
  eng::GameObject* spot = menu ? menu->parent() : nullptr;
  return spot ? spot->position() : nodeposition;
}

void Turret::setonclicktrue() {
  allowclick = true;
  wascall = false;
}

// Each menu asks its own buttons whether the press landed on one of them.
void Turret::Check() {
  _turrets.clear();
  if (eng::GameObject* menu = gameObject()->parent())
    for (auto* button : menu->children())
      if (auto* t = button->GetComponent<Turret>()) _turrets.emplace_back(t);
  bool onMenu = std::any_of(_turrets.begin(), _turrets.end(), [](const auto& t) { return t && t->waspick; });
  number = 0;
  if (onMenu) {
    if (Zone) eng::Destroy(Zone.get());
    Zone = nullptr;
    return;
  }
  HideUI();
  CloseMenuSoon();
}

void Turret::CheckEnoughMoney() {
  if (_sprite) _sprite->color = battle::Manager::money < cost ? eng::Color::grey() : eng::Color::white();
}

void Turret::HideUI() {
  if (UI_Interface && UI_Interface->isActiveAndEnabled()) UI_Interface->setEnabled(false);
  if (Zone) eng::Destroy(Zone.get());
  Zone = nullptr;
}

void Turret::ShowZone() {
  const Kind* kind = KindOf(gameObject()->name);
  if (!kind) return;
  if (Zone) {
    eng::Destroy(Zone.get());
    Zone = nullptr;
    return;
  }
  eng::GameObject* preview = eng::TheWorld().Instantiate((*kind->zone)(0), SpotPosition());
  if (!preview) return;
  // Under the button, so it goes when the menu goes.
  preview->SetParent(gameObject());
  Zone = preview;
}

void Turret::Show_UI_Text() {
  if (!UI_Interface) return;
  eng::GameObject* labels = UI_Interface->gameObject();
  eng::Vec3 at = LabelPlace(labels, gameObject(), offset);
  if (UI_Interface->isActiveAndEnabled() && eng::SamePosition(labels->position(), at)) {
    UI_Interface->setEnabled(false);
    return;
  }
  UI_Interface->setEnabled(true);
  labels->setPosition(at);
  if (const Kind* kind = KindOf(gameObject()->name); kind && _text) _text->text = kind->label;
}

void Turret::BuildTower() {
  eng::GameObject* menu = gameObject()->parent();
  eng::GameObject* spot = menu ? menu->parent() : nullptr;
  // Shut until the tower replaces the spot.
  if (spot)
    if (auto* c = spot->GetComponent<eng::Collider2D>()) c->setEnabled(false);
  const Kind* kind = KindOf(gameObject()->name);
  if (auto* m = battle::Manager::_instance.get()) m->Build(kind ? kind->build : "", nodeposition, gameObject());
  if (menu) eng::Destroy(menu);
}

void Turret::CloseMenuSoon() {
  if (auto* menu = gameObject()->parent()) eng::Destroy(menu, kSettle);
}

}  // namespace towers
