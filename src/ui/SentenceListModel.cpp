// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceListModel.h"

#include "reading/ReadingSession.h"

namespace lectoria::ui {

using Change = reading::ReadingSession::Change;

SentenceListModel::SentenceListModel(reading::ReadingSession& session, QObject* parent)
    : QAbstractListModel(parent), m_session(session)
{
    // The session sends each change twice: first with `about` true before the rows change, then
    // with it false afterwards. Each pair becomes the matching begin/end call, so views never see
    // rows and count out of step.
    m_listener = m_session.Listen([this](const reading::ReadingSession::Notice& notice) {
        switch (notice.change) {
        case Change::Reset:
            if (notice.about) {
                beginResetModel();
            } else {
                endResetModel();
            }
            return;
        case Change::Removed:
            if (notice.about) {
                // The range is inclusive. For example, first 3 and count 2 remove rows 3 and 4.
                beginRemoveRows(QModelIndex(), notice.first, notice.first + notice.count - 1);
            } else {
                endRemoveRows();
            }
            return;
        case Change::Moved:
            // The session moves a row before `target`, as the model's own moves count.
            if (notice.about) {
                // `target` is the destination row in the model's own numbering, counted before the
                // move.
                beginMoveRows(QModelIndex(), notice.first, notice.first + notice.count - 1, QModelIndex(),
                              notice.target);
            } else {
                endMoveRows();
            }
            return;
        // These notices leave the rows unchanged, so no model signal follows.
        case Change::Source:
        case Change::Chosen:
        case Change::Position:
        case Change::RepeatRound:
            return;
        }
    });
}

SentenceListModel::~SentenceListModel()
{
    // Unlistening stops the session from calling into a destroyed model.
    m_session.Unlisten(m_listener);
}

int SentenceListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_session.sentenceCount();
}

QVariant SentenceListModel::data(const QModelIndex& index, int role) const
{
    // A row past the session's count, for example during a reset, yields an empty value.
    if (!index.isValid() || index.row() >= m_session.sentenceCount()) {
        return QVariant();
    }
    const reading::SentenceRef& ref = m_session.sentence(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(ref.text);
    case PathRole:
        return QString::fromStdString(ref.itemPath);
    case HighlightRole:
        return QString::fromStdString(ref.highlights);
    default:
        return QVariant();
    }
}

Qt::ItemFlags SentenceListModel::flags(const QModelIndex& index) const
{
    // The list moves rows itself (a drag is a reordering within it), so no row is a drag source
    // for Qt's own drag and drop.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lectoria::ui
