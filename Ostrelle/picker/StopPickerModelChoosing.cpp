// Choosing in the stop picker: the keyboard, picks and toggles.
#include "StopPickerModel.h"

#include "PickerTexts.h"

#include <algorithm>

QStringList StopPickerModel::chosenIDs() const
{
    // m_pickedIDs has no value until a pick or toggle sets it; from then on it replaces the
    // opening list entirely.
    return m_pickedIDs ? *m_pickedIDs : m_inputs.currentIDs;
}

bool StopPickerModel::isChosen(const StopSearchResult &platform) const
{
    return (m_pickedIDs ? *m_pickedIDs : m_inputs.currentIDs).contains(platform.id);
}

bool StopPickerModel::showsRings() const
{
    // Without onToggle there are no rings even when the mode selects many, so Enter in handle()
    // picks.
    return m_inputs.onToggle && m_inputs.mode->selectsMany();
}

bool StopPickerModel::ringEnabled(const StopSearchResult &platform) const
{
    const qsizetype count = chosenIDs().size();
    // With a limit of 4, three chosen leave the other rings enabled; four leave only the chosen
    // ones enabled, to be switched off.
    if (isChosen(platform))
        return count > 1;
    return count < m_inputs.limit;
}

void StopPickerModel::rowClicked(const StopSearchResult &platform, bool commandHeld)
{
    // The held modifier toggles a single row even while the mode is off.
    if (m_inputs.onToggle && (m_inputs.mode->selectsMany() || commandHeld))
        toggle(platform);
    else
        pick(platform);
}

void StopPickerModel::pick(const StopSearchResult &platform)
{
    // Replaces the whole choice, and before onPick and listChanged, so whoever they reach already
    // reads the new one.
    m_pickedIDs = QStringList{platform.id};
    if (m_inputs.onPick)
        m_inputs.onPick(platform);
    Q_EMIT listChanged();
    announce(PickerTexts::picked(platform));
}

void StopPickerModel::toggle(const StopSearchResult &platform)
{
    // The board as it is now: it may have changed elsewhere since the
    // picker opened.
    QStringList ids = m_inputs.boardPlatforms ? m_inputs.boardPlatforms() : chosenIDs();
    if (ids.contains(platform.id)) {
        // The last platform stays: refusing here sends no callback, signal or announcement.
        if (ids.size() < 2)
            return;
        ids.removeOne(platform.id);
    } else {
        if (ids.size() >= m_inputs.limit)
            return;
        ids.append(platform.id);
    }
    // Keeps the whole resulting list, so changes made to the board elsewhere show as chosen here
    // too.
    m_pickedIDs = ids;
    if (m_inputs.onToggle)
        m_inputs.onToggle(platform);
    Q_EMIT listChanged();
    if (ids.contains(platform.id))
        announce(PickerTexts::added(platform, ids.size()));
    else
        announce(PickerTexts::removed(platform));
}

bool StopPickerModel::handle(Key key)
{
    const QList<StopSearchResult> &list = shown();
    if (list.isEmpty())
        return false;
    // Stays empty both when nothing is highlighted and when the highlighted row has left the list.
    std::optional<qsizetype> i;
    if (m_highlightedID) {
        const auto found = std::find_if(list.cbegin(), list.cend(),
                                        [this](const StopSearchResult &r) { return r.id == *m_highlightedID; });
        if (found != list.cend())
            i = found - list.cbegin();
    }
    switch (key) {
    case Key::up:
        // Up stops at the first row; with no row to start from, it leaves nothing highlighted.
        setHighlight(i ? std::optional(list.at(std::max<qsizetype>(*i - 1, 0)).id) : std::nullopt);
        break;
    case Key::down:
        // In a list of three, Down goes from none to 0, from 0 to 1, and stays at 2.
        setHighlight(list.at(i ? std::min(*i + 1, list.size() - 1) : 0).id);
        break;
    case Key::enter: {
        // A copy: choosing may change the list.
        const StopSearchResult chosen = list.at(i.value_or(0));
        if (showsRings())
            toggle(chosen);
        else
            pick(chosen);
        // Leaves before the announcement below, because pick() and toggle() make their own.
        return true;
    }
    }
    // Runs even when the highlight stayed put at either end, so the row is spoken again.
    if (m_highlightedID) {
        for (const StopSearchResult &r : list)
            if (r.id == *m_highlightedID)
                announce(PickerTexts::spoken(r, isChosen(r)));
    }
    return true;
}

void StopPickerModel::close()
{
    if (m_inputs.onClose)
        m_inputs.onClose();
}

void StopPickerModel::setHighlight(std::optional<QString> id)
{
    if (id == m_highlightedID)
        return;
    m_highlightedID = std::move(id);
    Q_EMIT highlightChanged(m_highlightedID);
}

void StopPickerModel::clearLostHighlight()
{
    // A lost highlight is cleared, not moved, so the next Down starts from the first row.
    if (!m_highlightedID)
        return;
    const QList<StopSearchResult> &list = shown();
    const bool present =
        std::any_of(list.cbegin(), list.cend(), [this](const StopSearchResult &r) { return r.id == *m_highlightedID; });
    if (!present)
        setHighlight(std::nullopt);
}
