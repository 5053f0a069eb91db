// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

namespace lectoria::reading {
class ReadingSession;
}

namespace lectoria::ui {

/// The reading session's playlist as rows for the sentence list: each row shows its title and
/// carries its topic path and highlight patterns. The rows change only through the session, whose
/// notices this model turns into the model's own begin and end calls.
class SentenceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        PathRole = Qt::UserRole + 1,
        HighlightRole,
    };

    explicit SentenceListModel(reading::ReadingSession& session, QObject* parent = nullptr);
    ~SentenceListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    reading::ReadingSession& session() const { return m_session; }

private:
    reading::ReadingSession& m_session;
    int m_listener = 0;
};

} // namespace lectoria::ui
