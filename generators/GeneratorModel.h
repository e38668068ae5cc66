#pragma once
// The generator dialog's model table: for each of the fourteen models its
// list text, the labels and default texts of the parameter fields it uses,
// the defaults of the four general fields and the description text. A
// general field without an entry stays empty.

#include <span>
#include <string>
#include <vector>

enum class ModelKind {
    Verhulst, Henon, LorenzEuler, LorenzMidpoint, LorenzRungeKutta, Roessler, ArnoldCatMap, Sna, AdditiveSinus,
    Sinus, CircleMap, Schizophrenia, GameAddiction, Therapy,
};

struct ParameterField {
    std::string label;
    std::string defaultText;
};

struct GeneratorModel {
    std::string listText;
    std::vector<ParameterField> fields;  // fields 1, 2, ... in order
    std::string number, startSavingAt, saveEvery, resolution;
    std::string description;
    ModelKind kind;
};

// The rows in the order in which the dialog adds them to its list.
std::span<const GeneratorModel> GeneratorModels();

// The model whose list text the selected text contains, tested in the
// order the dialog fills its fields (fill = true) or runs a generator;
// "Sinus" only when "Additive Sinus" did not match. Null when none does.
const GeneratorModel* FindGeneratorModel(const std::string& selectedText, bool fill);
