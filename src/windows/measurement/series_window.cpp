/*
 * Lets the user collect points from a running measurement into series, lists them in a table and
 * plots them with a fitted line. series_ holds the open series and current_ the index of the shown
 * one; no method leaves series_ empty, because current() indexes it unchecked. Taking, deleting or
 * editing a point changes series_ first and then redisplays through show_series(), which sets the
 * controls, refills the table and calls update_plot(). The flag filling_ marks changes made by
 * code, so that their signals are not taken for edits. After series are added,
 * update_series_names() must run before show_series(), which selects the item at current_.
 */
#include "windows/measurement/series_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "components/controls.h"
#include "components/decimal_separator.h"
#include "components/navigating_diagram.h"
#include "shell/settings.h"
#include "shell/ui.h"
#include "windows/common/export_start.h"
#include "windows/common/measurement_plot.h"

namespace orv {

namespace {

// Index of the last column, so the table has note_column + 1 columns. Quantity q stands in column
// 2 + q; with five quantities they would fill columns 2 to 6 and the note column 7. fill_table()
// and on_cell_changed() both rely on this layout.
constexpr int note_column = 1 + 1 + series_quantity_count;  // #, user value, quantities, note

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// The choices of an axis: the user value, then the quantities (item i + 1 is quantity i).
QStringList axis_items() {
  // The user value takes item 0, which shifts the quantities by one. on_plot_choice_changed()
  // subtracts that one and show_series() adds it again, so the three places must change together.
  QStringList items{QStringLiteral("user value")};
  for (int32_t q = 0; q < series_quantity_count; ++q)
    items << qs(quantity_info(static_cast<SeriesQuantity>(q)).caption);
  return items;
}

QLabel* caption(QWidget* parent, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

// Builds the controls, connects them, restores the stored state and then shows a first empty
// series. The order matters at the end: the first series must exist before a handler can run,
// because the handlers index series_ with current_.
SeriesWindow::SeriesWindow(SeriesWindowHost host, QWidget* parent)
    : StoredForm(parent, QStringLiteral("f_series")), host_(std::move(host)) {
  setWindowTitle(QStringLiteral("measurement series"));
  resize(980, 620);
  series_.emplace_back();
  // open_file() compares with exactly this title to recognise a first series that nobody has used;
  // a different text here needs the same change there.
  series_.back().title = "series 1";

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);

  // The series: which one, new, open, save, export.
  auto* files = new QHBoxLayout();
  files->addWidget(caption(this, "series"));
  series_choice = new QComboBox(this);
  series_choice->setObjectName(QStringLiteral("c_series"));
  series_choice->setEditable(true);  // its text is the series' title
  // Typed text must not become a new item, since the items mirror series_ one to one and their
  // index is used as the index of the series.
  series_choice->setInsertPolicy(QComboBox::NoInsert);
  series_choice->setMinimumWidth(160);
  files->addWidget(series_choice, 1);
  new_button = new PushButton(this, QStringLiteral("b_newseries"), QStringLiteral("new series"));
  open_button = new PushButton(this, QStringLiteral("b_openseries"), QStringLiteral("open\u2026"));
  save_button = new PushButton(this, QStringLiteral("b_saveseries"), QStringLiteral("save\u2026"));
  export_button =
      new PushButton(this, QStringLiteral("b_exportseries"), QStringLiteral("export CSV\u2026"));
  for (PushButton* b : {new_button, open_button, save_button, export_button}) files->addWidget(b);
  files->addSpacing(12);
  files->addWidget(caption(this, "user value"));
  user_caption_edit = new QLineEdit(this);
  user_caption_edit->setObjectName(QStringLiteral("e_usercaption"));
  user_caption_edit->setPlaceholderText(QStringLiteral("e.g. pump setting"));
  files->addWidget(user_caption_edit, 1);
  files->addWidget(caption(this, "unit"));
  user_unit_edit = new QLineEdit(this);
  user_unit_edit->setObjectName(QStringLiteral("e_userunit"));
  user_unit_edit->setPlaceholderText(QStringLiteral("ml/min"));
  user_unit_edit->setMaximumWidth(90);
  files->addWidget(user_unit_edit);
  column->addLayout(files);

  // Taking a point.
  auto* take = new QHBoxLayout();
  seconds_edit = new NumberEdit(this, QStringLiteral("ev_seconds"));
  seconds_edit->set_text(QStringLiteral("over the last [s]"));
  seconds_edit->set_min_value(0.5);
  seconds_edit->set_max_value(120);
  seconds_edit->set_digits(1);
  seconds_edit->set_increment(1);
  seconds_edit->set_value(5);
  seconds_edit->set_label_percent(58);
  seconds_edit->setMinimumWidth(230);
  take->addWidget(seconds_edit);
  user_value_edit = new NumberEdit(this, QStringLiteral("ev_uservalue"));
  user_value_edit->set_text(QStringLiteral("user value"));
  user_value_edit->set_min_value(-1e9);
  user_value_edit->set_max_value(1e9);
  user_value_edit->set_digits(3);
  user_value_edit->set_increment(1);
  user_value_edit->set_value(0);
  user_value_edit->set_label_percent(45);
  user_value_edit->setMinimumWidth(210);
  take->addWidget(user_value_edit);
  take->addWidget(caption(this, "note"));
  note_edit = new QLineEdit(this);
  note_edit->setObjectName(QStringLiteral("e_note"));
  take->addWidget(note_edit, 1);
  take_point_button =
      new PushButton(this, QStringLiteral("b_takepoint"), QStringLiteral("take point"));
  take_point_button->setMinimumHeight(30);
  take->addWidget(take_point_button);
  delete_button =
      new PushButton(this, QStringLiteral("b_deletepoint"), QStringLiteral("delete point"));
  take->addWidget(delete_button);
  column->addLayout(take);

  // The table at the left, the plot with its choices and the fit at the right.
  auto* split = new QSplitter(Qt::Horizontal, this);
  table = new QTableWidget(0, note_column + 1, split);
  table->setObjectName(QStringLiteral("t_points"));
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  table->horizontalHeader()->setStretchLastSection(true);
  split->addWidget(table);

  auto* right = new QWidget(split);
  auto* rc = new QVBoxLayout(right);
  rc->setContentsMargins(0, 0, 0, 0);
  auto* choice = new QHBoxLayout();
  choice->addWidget(caption(right, "y"));
  y_choice = new ComboBox(right, QStringLiteral("cb_y"));
  y_choice->addItems(axis_items());
  choice->addWidget(y_choice);
  choice->addWidget(caption(right, "against"));
  x_choice = new ComboBox(right, QStringLiteral("cb_x"));
  x_choice->addItems(axis_items());
  choice->addWidget(x_choice);
  origin_check =
      new CheckBox(right, QStringLiteral("cb_origin"), QStringLiteral("line through the origin"));
  choice->addWidget(origin_check);
  choice->addStretch(1);
  rc->addLayout(choice);
  plot = new NavigatingDiagram(right);
  plot->setObjectName(QStringLiteral("pia"));
  setup_measurement_plot(*plot);
  // The measured points are painted by draw_error_bars() and are in no diagram series, so the
  // diagram could not find a range that covers them. update_plot() sets both ranges itself.
  plot->x_axis().set_autoscale(false);
  plot->y_axis().set_autoscale(false);
  plot->setMinimumSize(360, 260);
  // The qualified name is needed: inside the class, plain show_series means the member without
  // parameters, which hides the function of the namespace.
  orv::show_series(plot->series_at(0), colour_red, 2);  // the fitted line
  rc->addWidget(plot, 1);
  fit_label = new QLabel(right);
  fit_label->setObjectName(QStringLiteral("l_fit"));
  fit_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fit_label->setMinimumHeight(40);
  rc->addWidget(fit_label);
  split->addWidget(right);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  column->addWidget(split, 1);

  // The 1 skips the user value at item 0. The start is therefore flow against the user value,
  // unless the stored state replaces it further down.
  y_choice->set_item_index(1 + static_cast<int32_t>(SeriesQuantity::flow));
  x_choice->set_item_index(0);

  connect(new_button, &QPushButton::clicked, this, &SeriesWindow::new_series);
  connect(open_button, &QPushButton::clicked, this, &SeriesWindow::on_open_clicked);
  connect(save_button, &QPushButton::clicked, this, &SeriesWindow::on_save_clicked);
  connect(export_button, &QPushButton::clicked, this, &SeriesWindow::on_export_clicked);
  connect(take_point_button, &QPushButton::clicked, this, [this] { take_point(); });
  connect(delete_button, &QPushButton::clicked, this, &SeriesWindow::delete_selected_points);
  // activated is sent for a choice by the user and not for setCurrentIndex(), so refilling the
  // list in update_series_names() cannot switch the series.
  connect(series_choice, qOverload<int>(&QComboBox::activated), this,
          &SeriesWindow::on_series_chosen);
  // Finishing the edit renames the series at current_, then rebuilds the list, because NoInsert
  // leaves the old title in the item. An equal title in another series does no harm, as series are
  // told apart by index.
  connect(series_choice->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    series_[static_cast<size_t>(current_)].title = series_choice->currentText().toStdString();
    update_series_names();
  });
  connect(user_caption_edit, &QLineEdit::editingFinished, this,
          &SeriesWindow::on_user_caption_edited);
  connect(user_unit_edit, &QLineEdit::editingFinished, this, &SeriesWindow::on_user_caption_edited);
  connect(x_choice, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SeriesWindow::on_plot_choice_changed);
  connect(y_choice, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SeriesWindow::on_plot_choice_changed);
  connect(origin_check, &QCheckBox::toggled, this, &SeriesWindow::on_plot_choice_changed);
  connect(table, &QTableWidget::cellChanged, this, &SeriesWindow::on_cell_changed);
  // Runs after the diagram has drawn itself, so the points and bars lie over the grid and the
  // fitted line and are painted again at a later redraw, with the pixel positions of the axes as
  // they are then.
  plot->on_after_draw = [this](Diagram*) { draw_error_bars(); };

  store_stacking();
  finish_construction();
  plot->set_decimal_separator(ui_decimal_separator());
  // Has to precede show_series(), which copies the other way, from the series to the controls, and
  // would replace the restored choice with the defaults of the fresh series.
  on_plot_choice_changed();  // the stored choice becomes the first series'
  update_series_names();
  show_series();
}

SeriesWindow::~SeriesWindow() {
  // The plot is a child widget and is destroyed by the QWidget base, after x_, y_, dx_ and dy_ are
  // gone. Without this, a draw in between would call draw_error_bars() on destroyed vectors.
  plot->on_after_draw = nullptr;
}

// Asks the host for the rows of the last seconds, reduces them to one point with point_over_last()
// and appends it to the current series. With no rows, a message is shown and neither the series
// nor the typed note changes.
bool SeriesWindow::take_point() {
  const double seconds = seconds_edit->value();
  // An unset recent_rows counts as no rows and ends in the message below; an unset pulse_hz later
  // gives 0, which means no pulse.
  const std::vector<TimedRow> rows =
      host_.recent_rows ? host_.recent_rows(seconds) : std::vector<TimedRow>{};
  if (rows.empty()) {
    host_.notifier.message_box(MsgIcon::warning,
                               "No measured blocks yet: start a measurement (or open a "
                               "recording), then take the point.");
    return false;
  }
  user_value_edit->commit();
  SeriesPoint p = point_over_last(rows, seconds, host_.pulse_hz ? host_.pulse_hz() : 0);
  p.user_value = user_value_edit->value();
  p.note = note_edit->text().toStdString();
  series_[static_cast<size_t>(current_)].points.push_back(std::move(p));
  // The note belongs to the one point just taken, while the user value stays in its field as the
  // start for the next point.
  note_edit->clear();
  show_series();
  // The new point is in the last row, but that row exists only after show_series() has refilled
  // the table.
  table->scrollToBottom();
  return true;
}

// Collects the selected rows in a set, which sorts them and drops duplicates, and erases the
// matching points. Table row r is point r, as fill_table() does not reorder.
void SeriesWindow::delete_selected_points() {
  std::set<int> rows;
  for (const QModelIndex& i : table->selectionModel()->selectedRows()) rows.insert(i.row());
  // With no whole row selected, the row of the current cell is taken; currentRow() is -1 when
  // there is none.
  if (rows.empty() && table->currentRow() >= 0) rows.insert(table->currentRow());
  auto& points = series_[static_cast<size_t>(current_)].points;
  // Goes from the highest row down, since an erase shifts the points behind it. For rows 1 and 3,
  // point 3 goes first and point 1 keeps its index; the other way round, the old point 4 would be
  // erased in place of 3.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r)
    if (*r >= 0 && *r < static_cast<int>(points.size())) points.erase(points.begin() + *r);
  show_series();
}

// Appends an empty series that takes over the user caption, unit and plot choice of the current
// one, and makes it current. These are copied before current_ moves on.
void SeriesWindow::new_series() {
  MeasurementSeries s;
  // Numbered by the count of open series: with two open the title is "series 3". It is not checked
  // against the titles of opened files, so titles may repeat.
  s.title = "series " + std::to_string(series_.size() + 1);
  s.user_caption = current().user_caption;
  s.user_unit = current().user_unit;
  s.plot = current().plot;
  series_.push_back(std::move(s));
  current_ = static_cast<int32_t>(series_.size()) - 1;
  update_series_names();
  show_series();
}

// Reads into a local series, so a file that cannot be read leaves series_ and current_ as they
// were and just gives the message.
bool SeriesWindow::open_file(const QString& path) {
  MeasurementSeries s;
  std::string error;
  if (!open_series(path.toStdString(), s, error)) {
    host_.notifier.message_box(MsgIcon::error, error);
    return false;
  }
  // An empty, untouched first series gives way to the one opened.
  if (series_.size() == 1 && series_[0].points.empty() && series_[0].title == "series 1")
    series_.clear();
  series_.push_back(std::move(s));
  // Taken from the size after the append, so it is right in both cases: 0 when the first series
  // was dropped, otherwise the index of the added one.
  current_ = static_cast<int32_t>(series_.size()) - 1;
  update_series_names();
  show_series();
  return true;
}

bool SeriesWindow::save_file(const QString& path) {
  std::string error;
  if (!save_series(path.toStdString(), current(), error)) {
    host_.notifier.message_box(MsgIcon::error, error);
    return false;
  }
  return true;
}

bool SeriesWindow::export_file(const QString& path) {
  std::string error;
  if (!export_series(path.toStdString(), current(), error)) {
    host_.notifier.message_box(MsgIcon::error, error);
    return false;
  }
  return true;
}

// Returns the chosen path, or an empty string when the user cancels, on which the callers do
// nothing. A chooser set by the host replaces the dialog and gets the same request; the save flag
// affects just the dialog.
QString SeriesWindow::ask_file(FileChoice kind, const QString& caption, const QString& file_name,
                               bool save) {
  ensure_settings();
  const SettingsRecord& s = settings();
  // The first folder that is set wins: the CSV folder, then the export folder, then the program
  // folder.
  const std::string folder = !s.csv_folder.empty()      ? s.csv_folder
                             : !s.export_folder.empty() ? s.export_folder
                                                        : s.program_folder;
  FileRequest r{kind, caption, export_start_folder(folder), file_name,
                QStringLiteral("CSV (*.csv);;All files (*)")};
  if (host_.choose_file) return host_.choose_file(r);
  QFileDialog dialog(this, r.caption, r.folder, r.filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save) {
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(r.file_name);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    return dialog.selectedFiles().front();
  return {};
}

void SeriesWindow::on_open_clicked() {
  const QString path =
      ask_file(FileChoice::series_open, QStringLiteral("Open measurement series"), {}, false);
  if (!path.isEmpty()) open_file(path);
}

// The suggested name is the title with ".csv", while on_export_clicked() adds " table.csv". For
// "series 1" this gives "series 1.csv" and "series 1 table.csv", so the suggestions do not
// overwrite each other.
void SeriesWindow::on_save_clicked() {
  const QString path = ask_file(FileChoice::series_save, QStringLiteral("Save measurement series"),
                                qs(current().title) + QStringLiteral(".csv"), true);
  if (!path.isEmpty()) save_file(path);
}

void SeriesWindow::on_export_clicked() {
  const QString path =
      ask_file(FileChoice::series_export, QStringLiteral("Export measurement series (CSV)"),
               qs(current().title) + QStringLiteral(" table.csv"), true);
  if (!path.isEmpty()) export_file(path);
}

void SeriesWindow::on_series_chosen(int index) {
  if (index < 0 || index >= static_cast<int>(series_.size())) return;
  current_ = index;
  show_series();
}

// Copies the axis choices and the origin check into the current series and redraws the plot. Item
// 0, the user value, becomes -1 and item 1 becomes quantity 0. The table does not depend on the
// choice and stays as it is.
void SeriesWindow::on_plot_choice_changed() {
  // show_series() sets the three controls one after another. Without this return, the first change
  // would write the two controls not yet set, which still belong to the previous series, into the
  // current one.
  if (filling_) return;
  SeriesPlotChoice& c = series_[static_cast<size_t>(current_)].plot;
  c.x = x_choice->item_index() - 1;
  c.y = y_choice->item_index() - 1;
  c.through_origin = origin_check->isChecked();
  update_plot();
}

void SeriesWindow::on_user_caption_edited() {
  MeasurementSeries& s = series_[static_cast<size_t>(current_)];
  s.user_caption = user_caption_edit->text().toStdString();
  s.user_unit = user_unit_edit->text().toStdString();
  // Caption and unit go into the table header, the axis labels and the fit text, so the whole
  // display is renewed.
  show_series();
}

// Takes over an edit of the user value or the note; the other columns are not editable. The series
// is changed at once, the display a moment later.
void SeriesWindow::on_cell_changed(int row, int column) {
  // fill_table() triggers this signal with the items it sets. Taken as edits, they would queue
  // another show_series(), which fills the table again, without end.
  if (filling_) return;
  auto& points = series_[static_cast<size_t>(current_)].points;
  if (row < 0 || row >= static_cast<int>(points.size())) return;
  const QString text = table->item(row, column)->text().trimmed();
  if (column == 1) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // An emptied cell is stored as not_a_value and so clears the user value. For text that is no
    // number, ok stays false and the old value is kept.
    const double v = t.isEmpty() ? not_a_value : t.toDouble(&ok);
    if (ok || t.isEmpty()) points[static_cast<size_t>(row)].user_value = v;
  } else if (column == note_column) {
    points[static_cast<size_t>(row)].note = text.toStdString();
  }
  // Shown once the table has finished the edit (its items are replaced then); a refused number
  // comes back as it was.
  QTimer::singleShot(0, this, [this] { show_series(); });
}

// Rebuilds the list of titles from series_ and selects current_ again, because clear() drops the
// selection and the edit text.
void SeriesWindow::update_series_names() {
  filling_ = true;
  series_choice->clear();
  for (const MeasurementSeries& s : series_) series_choice->addItem(qs(s.title));
  series_choice->setCurrentIndex(current_);
  filling_ = false;
}

void SeriesWindow::show_series() {
  const MeasurementSeries& s = current();
  filling_ = true;
  series_choice->setCurrentIndex(current_);
  user_caption_edit->setText(qs(s.user_caption));
  user_unit_edit->setText(qs(s.user_unit));
  x_choice->set_item_index(s.plot.x + 1);
  y_choice->set_item_index(s.plot.y + 1);
  origin_check->setChecked(s.plot.through_origin);
  // filling_ is a plain flag and not a counter: fill_table() sets it again and leaves it false, so
  // no control may be written after that call in the belief that it is still set.
  filling_ = false;
  fill_table();
  update_plot();
}

// Rebuilds the header and all rows from the current series. Number and quantities are read-only;
// the user value and the note are editable, and on_cell_changed() writes them back.
void SeriesWindow::fill_table() {
  const MeasurementSeries& s = current();
  const char sep = ui_decimal_separator();
  filling_ = true;
  QStringList headers{QStringLiteral("#"), qs(axis_caption(s, series_user_axis))};
  for (int32_t q = 0; q < series_quantity_count; ++q) headers << qs(axis_caption(s, q));
  headers << QStringLiteral("note");
  table->setHorizontalHeaderLabels(headers);
  table->setRowCount(static_cast<int>(s.points.size()));
  for (size_t r = 0; r < s.points.size(); ++r) {
    const SeriesPoint& p = s.points[r];
    const auto put = [&](int c, const QString& text, bool editable) {
      auto* item = new QTableWidgetItem(text);
      if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c > 0 && c < note_column) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table owns the item and deletes the one it replaces. That is why this must not run
      // inside the table's own change signal.
      table->setItem(static_cast<int>(r), c, item);
    };
    put(0, QString::number(r + 1), false);
    put(1, qs(series_value_text(p.user_value, sep)), true);
    for (int32_t q = 0; q < series_quantity_count; ++q)
      put(2 + q, qs(mean_spread_text(p.values[static_cast<size_t>(q)], sep)), false);
    put(note_column, qs(p.note), true);
  }
  table->resizeColumnsToContents();
  filling_ = false;
}

// Computes the values, the fit and the axis ranges of the current series and draws the plot. The
// vectors are members because draw_error_bars() needs them at each later draw; they have to be
// filled before the draw at the end.
void SeriesWindow::update_plot() {
  const MeasurementSeries& s = current();
  axis_values(s, s.plot.x, x_, dx_);
  axis_values(s, s.plot.y, y_, dy_);
  const LineFit f = series_fit(s);
  // The axes cover the points with their error bars, the origin for a line through it, and a
  // margin of a tenth.
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (size_t i = 0; i < x_.size(); ++i) {
    // A point that lacks a value on either axis is neither drawn nor counted for the range. A
    // missing deviation just counts as 0.
    if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
    const double ex = std::isfinite(dx_[i]) ? dx_[i] : 0, ey = std::isfinite(dy_[i]) ? dy_[i] : 0;
    x0 = std::min(x0, x_[i] - ex), x1 = std::max(x1, x_[i] + ex);
    y0 = std::min(y0, y_[i] - ey), y1 = std::max(y1, y_[i] + ey);
  }
  // The four limits are set together, so an infinite x0 means that no point was usable; the axes
  // then start from 0 to 1.
  if (!std::isfinite(x0)) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  // Comes before the line is computed, so that a line through the origin really starts there. With
  // points from x = 2 to 4 and slope 1.5, the line runs from (0, 0) to (4, 6).
  if (s.plot.through_origin) x0 = std::min(x0, 0.0), x1 = std::max(x1, 0.0);
  Series& line = plot->series_at(0);
  // Without a valid fit the series stays empty, so the line of the previous choice does not
  // remain.
  line.clear();
  if (f.valid) {
    line.x_values[0] = x0;
    line.y_values[0] = f.slope * x0 + f.intercept;
    line.x_values[1] = x1;
    line.y_values[1] = f.slope * x1 + f.intercept;
    line.set_point_count(2);
    // The ends of the line may lie above or below the points, so the y range is widened to hold
    // them.
    y0 = std::min({y0, line.y_values[0], line.y_values[1]});
    y1 = std::max({y1, line.y_values[0], line.y_values[1]});
  }
  if (s.plot.through_origin) y0 = std::min(y0, 0.0), y1 = std::max(y1, 0.0);
  // For x from 0 to 4 the margin is 0.4 and the axis goes from -0.4 to 4.4. A single point without
  // a deviation has no extent; a margin of 1 then avoids an axis of zero length.
  const double mx = x1 > x0 ? (x1 - x0) / 10 : 1, my = y1 > y0 ? (y1 - y0) / 10 : 1;
  plot->x_axis().scale_to(x0 - mx, x1 + mx);
  plot->y_axis().scale_to(y0 - my, y1 + my);
  plot->x_axis().set_label(axis_caption(s, s.plot.x));
  plot->y_axis().set_label(axis_caption(s, s.plot.y));
  plot->redraw();
  plot->draw_now();
  fit_label->setText(qs(fit_text(s, f, ui_decimal_separator())));
}

// Paints on the canvas from the vectors left by update_plot(). Positions come from the axes, so
// the marks follow a zoom without a new fit.
void SeriesWindow::draw_error_bars() {
  // Each point a black square with a bar of one standard deviation either way.
  QPainter p(&plot->canvas());
  p.setPen(QPen(Qt::black, 1.5));
  for (size_t i = 0; i < x_.size(); ++i) {
    if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
    const int px = plot->x_to_pixel(x_[i]), py = plot->y_to_pixel(y_[i]);
    // A missing or zero deviation gives no bar, so that its two end strokes do not fall on one
    // another at the point.
    if (std::isfinite(dy_[i]) && dy_[i] > 0) {
      const int top = plot->y_to_pixel(y_[i] + dy_[i]), bottom = plot->y_to_pixel(y_[i] - dy_[i]);
      p.drawLine(px, top, px, bottom);
      p.drawLine(px - 4, top, px + 4, top);
      p.drawLine(px - 4, bottom, px + 4, bottom);
    }
    if (std::isfinite(dx_[i]) && dx_[i] > 0) {
      const int left = plot->x_to_pixel(x_[i] - dx_[i]), right = plot->x_to_pixel(x_[i] + dx_[i]);
      p.drawLine(left, py, right, py);
      p.drawLine(left, py - 4, left, py + 4);
      p.drawLine(right, py - 4, right, py + 4);
    }
    // Painted last, over the crossing bars. Seven pixels from px - 3 reach px + 3, which centres
    // the square on the point.
    p.fillRect(px - 3, py - 3, 7, 7, Qt::black);
  }
}

}  // namespace orv
