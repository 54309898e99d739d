/*
 * Registers the value assets with the type registry: ReferenceBase and DataBank as the chain of
 * bases, then one type per kind of value. The seven typed ones share a template helper, so a field
 * added there appears on all of them.
 */
#include "game/databank/DataBank.h"

#include "engine/core/Registry.h"

namespace game {

namespace {
template <class T>
void RegisterValueAsset(engine::TypeBuilder<DataBankTyped<T>>& t) {
    t.template Base<DataBank>();
    t.Field("runtimeReferenceProvider", &DataBankTyped<T>::runtimeReferenceProvider,
            "the store that holds the current value");
    t.Field("m_editorValue", &DataBankTyped<T>::m_editorValue, "the initial value, written once per run");
    // Writes to the provider's store and leaves m_editorValue alone, so a call by name reaches
    // listeners just as a call from code does.
    t.Op("SetValue", &DataBankTyped<T>::SetValue);
}
}  // namespace

LL_REGISTER_TYPE(ReferenceBase, "ReferenceBase") {}

LL_REGISTER_TYPE(DataBank, "DataBank") {
    t.Base<ReferenceBase>();
    t.Field("SaveRuntimeEditorChanges", &DataBank::SaveRuntimeEditorChanges, "editor option");
    t.Field("AllowChangesInDrawer", &DataBank::AllowChangesInDrawer, "editor option");
}

LL_REGISTER_TYPE(BoolData, "BoolData") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(FloatData, "FloatData") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(IntData, "IntData") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(QuaternionData, "QuaternionData") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(StringData, "StringData") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(Vector2Data, "Vector2Data") {
    RegisterValueAsset(t);
}
LL_REGISTER_TYPE(Vector3Data, "Vector3Data") {
    RegisterValueAsset(t);
}

}  // namespace game
