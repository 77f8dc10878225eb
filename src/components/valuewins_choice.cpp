#include "components/valuewins_choice.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>

#include "components/valuewins_logic.h"
#include "shell/inifile.h"

namespace orv {

// --- Tcb -------------------------------------------------------------------------------------

Tcb::Tcb(QWidget* parent, const QString& name, const QString& caption)
    : QCheckBox(caption, parent) {
  if (!name.isEmpty()) setObjectName(name);
}

void Tcb::set_borderwidth(int32_t b) {
  borderwidth_ = std::max(0, b);
  setContentsMargins(borderwidth_, borderwidth_, borderwidth_, borderwidth_);
}

void Tcb::load_store(TNwmeminifile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this) + "_checked";
  if (store) {
    if (reg_write == m_anaus::an) ini.WriteBool(section, key, isChecked());
  } else if (reg_read == m_anaus::an) {
    setChecked(ini.ReadBool(section, key, isChecked()));
  }
}

// --- Tcobo -----------------------------------------------------------------------------------

Tcobo::Tcobo(QWidget* parent, const QString& name) : QComboBox(parent) {
  if (!name.isEmpty()) setObjectName(name);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
    last_index_ = static_cast<int16_t>(prev_index_);
    prev_index_ = i;
  });
}

void Tcobo::set_itemindex(int32_t i) {
  if (i < -1 || i >= count()) return;
  setCurrentIndex(i);
}

QColor Tcobo::color() const {
  return palette().color(QPalette::Base);
}

void Tcobo::set_color(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, c);
  setPalette(p);
}

void Tcobo::set_borderwidth(int32_t b) {
  borderwidth_ = std::max(0, b);
  setContentsMargins(borderwidth_, borderwidth_, borderwidth_, borderwidth_);
}

void Tcobo::load_store(TNwmeminifile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this);
  if (store) {
    if (reg_write != m_anaus::an) return;
    ini.WriteInteger(section, key + "_itemindex", itemindex());
    ini.WriteInteger(section, key + "_lastitemindex", last_index_);
  } else if (reg_read == m_anaus::an) {
    set_itemindex(ini.ReadInteger(section, key + "_itemindex", itemindex()));
    last_index_ =
        static_cast<int16_t>(ini.ReadInteger(section, key + "_lastitemindex", itemindex()));
  }
}

// --- Trg -------------------------------------------------------------------------------------

Trg::Trg(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent) {
  if (!name.isEmpty()) setObjectName(name);
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  new QGridLayout(this);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == index_) return;
    index_ = id;
    emit OnClick(this);
  });
}

QRadioButton* Trg::button(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(buttons_.size()) ? buttons_[i] : nullptr;
}

void Trg::set_items(const QStringList& items) {
  items_ = items;
  if (index_ >= items_.size()) index_ = -1;
  rebuild();
}

void Trg::set_columns(int32_t c) {
  columns_ = std::max(1, c);
  rebuild();
}

void Trg::set_itemindex(int32_t i) {
  if (i < -1 || i >= static_cast<int32_t>(items_.size()) || i == index_) return;
  index_ = i;
  sync_buttons();
  emit OnClick(this);
}

void Trg::set_borderwidth(int32_t b) {
  borderwidth_ = std::max(0, b);
  layout()->setContentsMargins(borderwidth_ + 4, borderwidth_ + 2, borderwidth_ + 4,
                               borderwidth_ + 2);
}

void Trg::rebuild() {
  auto* grid = static_cast<QGridLayout*>(layout());
  for (QRadioButton* b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
  const int32_t n = static_cast<int32_t>(items_.size());
  for (int32_t i = 0; i < n; ++i) {
    auto* b = new QRadioButton(items_[i], this);
    group_->addButton(b, i);
    const GridCell cell = radio_cell(i, n, columns_);
    grid->addWidget(b, cell.row, cell.column);
    buttons_.push_back(b);
  }
  sync_buttons();
}

void Trg::sync_buttons() {
  // An exclusive group cannot show "none"; switch exclusivity off while clearing.
  const QSignalBlocker block(group_);
  group_->setExclusive(false);
  for (int32_t i = 0; i < static_cast<int32_t>(buttons_.size()); ++i)
    buttons_[i]->setChecked(i == index_);
  group_->setExclusive(true);
}

void Trg::load_store(TNwmeminifile& ini, bool store, const std::string& section) {
  const std::string key = control_name(this);
  if (store) {
    if (reg_write == m_anaus::an) ini.WriteInteger(section, key, index_);
  } else if (reg_read == m_anaus::an) {
    const int32_t i = ini.ReadInteger(section, key, index_);
    if (i >= 0 || !needs_choice_) set_itemindex(i);
  }
}

}  // namespace orv
