/*
 * Shows what a wave holds, one row per kind of enemy with picture and count, plus a line with the
 * gold for calling it now. Show gets the kinds from KindsOf, fills the rows, then moves the bonus
 * line and resizes the panel to fit. SeeThrough works apart from that, dimming and restoring the
 * images.
 */
#include "battle/wave_preview.h"

namespace battle {

namespace {
constexpr float kSeeThroughAlpha = 0.4f;
}  // namespace

std::vector<WaveKind> KindsOf(const Wave& wave) {
  std::vector<WaveKind> kinds;
  eng::World& world = eng::TheWorld();
  for (const EnemyInfo& g : wave.enemyType) {
    if (g.number <= 0 || g.EnemyPref.path.empty()) continue;
    // Groups sharing a template become one kind, in order of first appearance: 5 of A, 3 of B and
    // 2 more of A give A 7, B 3.
    auto same = [&](const WaveKind& k) { return k.path == g.EnemyPref.path; };
    if (auto it = std::find_if(kinds.begin(), kinds.end(), same); it != kinds.end()) {
      it->count += g.number;
      continue;
    }
    WaveKind k{g.EnemyPref.path, "", g.number, false};
    // Tag and sprite are read from a temporary copy, discarded straight after. If none can be
    // built, the kind is still listed, without a picture name.
    if (eng::GameObject* copy = world.assets().BuildTemplate(world, g.EnemyPref.path)) {
      k.flying = copy->tag == "Fly";
      if (auto* s = copy->GetComponentInChildren<eng::SpriteRenderer>()) k.sprite = s->sprite.name;
      world.DiscardDetached(copy);
    }
    kinds.push_back(k);
  }
  return kinds;
}

void WavePreview::Validate(eng::LoadContext& ctx) const {
  for (size_t i = 0; i < rows.size(); ++i) {
    const eng::GameObject* row = rows[i].get();
    if (!row) continue;
    auto* picture = row->FindChild("Picture");
    auto* count = row->FindChild("Count");
    if (picture && picture->GetComponent<eng::Image>() && count && count->GetComponent<eng::Text>()) continue;
    eng::FieldScope f(ctx, "rows[" + std::to_string(i) + "]");
    ctx.Fail("a row needs an Image child \"Picture\" and a Text child \"Count\"");
  }
}

void WavePreview::Show(const Wave& wave, int bonus) {
  std::vector<WaveKind> kinds = KindsOf(wave);
  for (size_t i = 0; i < rows.size(); ++i) {
    eng::GameObject* row = rows[i].get();
    if (!row) continue;
    row->SetActive(i < kinds.size());
    if (i >= kinds.size()) continue;
    // These lookups are unchecked: they rely on Validate having required both children and their
    // components.
    row->FindChild("Picture")->GetComponent<eng::Image>()->sprite = {kinds[i].sprite};
    row->FindChild("Count")->GetComponent<eng::Text>()->text =
        "\u00d7" + std::to_string(kinds[i].count) + (kinds[i].flying ? "  flying" : "");
  }
  ShowBonus(bonus);
  // The bonus line takes the place of the first unused row, and the panel
  // ends below whichever line is last.
  if (kinds.empty() || kinds.size() > rows.size() || !rows[kinds.size() - 1]) return;
  float last = rows[kinds.size() - 1]->localPosition().y;
  float step = rows.size() > 1 && rows[0] && rows[1] ? rows[0]->localPosition().y - rows[1]->localPosition().y : 0.5f;
  if (bonusText && bonus >= 0) {
    eng::GameObject* b = bonusText->gameObject();
    last -= step;
    b->setLocalPosition({b->localPosition().x, last, 0});
  }
  if (panel) {
    eng::GameObject* p = panel->gameObject();
    // The top edge stays put, so repeated calls do not make the panel drift. With centre 0.5,
    // height 2, last 0 and step 0.5, top is 1.5 and bottom -0.4, giving height 1.9 and centre
    // 0.55.
    float top = p->localPosition().y + panel->size.y / 2, bottom = last - step * 0.8f;
    panel->size.y = top - bottom;
    p->setLocalPosition({p->localPosition().x, (top + bottom) / 2, 0});
  }
}

void WavePreview::SeeThrough(bool on) {
  // Alpha is multiplied, not set, so repeating the same call would dim twice: 0.8 to 0.32, then to
  // 0.128.
  if (on == seeThrough_) return;
  seeThrough_ = on;
  // The card's art, not its words, which stay readable.
  std::vector<eng::GameObject*> todo{gameObject()};
  while (!todo.empty()) {
    eng::GameObject* o = todo.back();
    todo.pop_back();
    for (auto* w : o->GetComponents<eng::Image>()) w->color.a *= on ? kSeeThroughAlpha : 1 / kSeeThroughAlpha;
    for (auto* ch : o->children()) todo.push_back(ch);
  }
}

void WavePreview::ShowBonus(int bonus) {
  if (!bonusText) return;
  // A bonus of 0 still shows the line; a negative one hides it.
  bonusText->gameObject()->SetActive(bonus >= 0);
  bonusText->text = "Call now: +" + std::to_string(std::max(bonus, 0)) + " gold";
}

}  // namespace battle
