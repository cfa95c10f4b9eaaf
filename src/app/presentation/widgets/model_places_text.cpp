#include "presentation/widgets/model_places_text.h"

#include "domain/entities/model_source.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kavren {

QString modelPlacesText(const ModelSource& source)
{
    QStringList lines;
    for (const ModelPlace& place : source.searchedPlaces)
        lines << place.name + QStringLiteral(": ") + QDir::toNativeSeparators(QFileInfo(place.path).path());
    return lines.join(u'\n');
}

} // namespace kavren
