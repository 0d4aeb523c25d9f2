/*
 * Builds the program, loads the experiment into it and brings up the window. The order in Main
 * matters: creating Program settles the decimal separator, LoadModelState reads the numbers with
 * it, and only an accepted model is moved into module1, from which the grid is then filled. On
 * success the caller owns the running Program; on refusal it is destroyed on return.
 */
#include "ui/startup.h"

#include <QTableWidget>

#include "ui/factor_grid.h"
#include "ui/messages.h"
#include "ui/twips.h"

namespace meresszim {
namespace {

void FillFactorGrid(Form1& form, const Module1& module1) {
  QTableWidget& grid = *form.MSFlexGrid1;
  LayOutFactorGrid(grid, module1.model.FactorCount);
  for (int factor = 1; factor <= module1.model.FactorCount; ++factor) {
    FillFactorRow(grid, factor, module1.model, module1.DecimalSeparator);
  }
}

}  // namespace

Result<std::unique_ptr<Program>> Main(const ExperimentLoader& loadExperiment,
                                      WindowServices services) {
  // Taken before services is moved away; the struct holds only a pointer, so the reference stays
  // good.
  Prompts& prompts = *services.prompts;
  auto program = std::make_unique<Program>(std::move(services));
  Module1& module1 = program->module1;

  // The whole definition is read and checked, its numbers with the window's decimal separator,
  // before the window shows, so that a refused one stops the program before any window appears.
  Result<Definition> definition = loadExperiment();
  // A loading error is passed on as a model error, so the one check below handles both.
  Result<ModelState> model = definition
                                 ? LoadModelState(definition.value(), module1.DecimalSeparator)
                                 : Result<ModelState>(Error{definition.error()});
  if (!model) {
    prompts.ShowMessage({nullptr, ToQString(text::kBadDefinitionTitle),
                         QString::fromStdString(text::BadDefinitionReason(model.error())),
                         PromptIcon::Warning, PromptButtons::Ok});
    return Error{model.error()};
  }
  // The definition may be moved only now, after LoadModelState has read it.
  module1.definition = std::move(definition).value();
  module1.model = std::move(model).value();

  Form1& form = program->form1;
  if (!module1.model.SeriesModeEnabled) form.HideSeriesMode();
  CentreOnScreen(form);
  form.show();
  FillFactorGrid(form, module1);
  form.SetStatusLine(ToQString(text::kCreateFilePrompt));
  module1.ForgetOpenFile();
  SelectFirstCell(*form.MSFlexGrid1);
  return Result<std::unique_ptr<Program>>(std::move(program));
}

}  // namespace meresszim
