#pragma once

#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"
#include "ui/controls/fake_ui_host.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QString>

#include <optional>
#include <string>

namespace tavlo::test {

// The save questions answered with a fixed path, noting what was asked.
class ScriptedSaveDialogs : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString&) override
    {
        titles << title;
        names << suggestedName;
        return QtFuture::makeReadyFuture(path);
    }
    QFuture<bool> confirmReplace(const QString&) override
    {
        ++replaceAsked;
        return QtFuture::makeReadyFuture(replace);
    }

    std::optional<QString> path;
    bool replace = true;
    QStringList titles;
    QStringList names;
    int replaceAsked = 0;
};

// A small ERP exchange file: a main currency, two units, a group, two items and one customer,
// linked to the source `key`.
inline nlohmann::ordered_json erpFile(const std::string& key = "store-A")
{
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(R"({
      "app": "olvane", "schemaVersion": 4, "asOf": "2026-03-01T08:00:00.000",
      "link": { "key": "store-A", "company": "Olvane Trading", "storeName": "Olvane Store",
                "branchName": "Damascus", "asOf": "", "importedAt": "", "boxGuid": null },
      "tblCList": [
        { "GUID": "cur-main", "ANa": "ليرة", "ENa": "Pound", "Code": "SYP", "IsMain": 1, "SubCnt": 0 }
      ],
      "tblUnits": [
        { "GUID": "u-piece", "UNo": "1", "ANa": "قطعة", "ENa": "Piece" },
        { "GUID": "u-box", "UNo": "2", "ANa": "علبة", "ENa": "Box" }
      ],
      "tblMatCategory": [ { "GUID": "g-food", "CATNum": "10", "ANa": "أغذية", "ENa": "Food" } ],
      "tblMats": [
        { "GUID": "M-1", "Code": "100", "ANa": "سكر", "ENa": "Sugar", "UnitGuid": "u-piece",
          "CatGuid": "g-food", "FBalance": 40, "Price1": 100, "Price4": 200 },
        { "GUID": "M-2", "Code": "200", "ANa": "أرز", "UnitGuid": "u-piece", "FBalance": 10,
          "Price1": 50, "Price4": 80 }
      ],
      "tblCustSupp": [ { "GUID": "P-1", "MType": 1, "ANa": "علي", "FBalance": 700 } ]
    })");
    file["link"]["key"] = key;
    return file;
}

inline QByteArray packed(const nlohmann::ordered_json& file)
{
    return TavloFile::pack(QString::fromStdString(file.dump()));
}

// Writes `bytes` as `name` in `dir`; answers the path.
inline QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// The shown dialog with the key that the host was asked to show last; a closed one may still
// wait for its deletion.
inline QDialog* shownDialog(const FakeUiHost& host, const QString& key)
{
    for (int i = host.dialogs.size() - 1; i >= 0; --i) {
        QDialog* d = host.dialogs[i];
        if (d && d->objectName() == key && d->isVisible())
            return d;
    }
    return nullptr;
}

// Picks `path` in the shown open dialog and accepts it.
inline bool answerOpen(QDialog* dialog, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files)
        return false;
    files->selectFile(path);
    static_cast<QDialog*>(files)->accept();
    return true;
}

} // namespace tavlo::test
