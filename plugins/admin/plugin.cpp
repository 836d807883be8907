// The library's exports: entities, user groups and users.
#include "adminids.h"
#include "forms.h"

#include <memory>

namespace {

// Builds a new card of type Form and hands its ownership to qv::adoptForm, whose result is what
// the host receives.
template <class Form>
IQvExtention *create()
{
    return qv::adoptForm(std::make_unique<Form>());
}

// One entry per exported document type: its id, name, description and the factory that builds its
// card.
const qv::FormType kTypes[] = {
    {DocID_Entities, "Обьекты", "Зарегестрированные обьекты", create<TfEntity>},
    {DocID_UserGroups, "Группы", "Группы пользователей", create<TfGroup>},
    {DocID_Users, "Пользователи", "Пользователи системы", create<TfUser>},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
