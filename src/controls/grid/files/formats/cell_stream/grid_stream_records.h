#pragma once

// The records the grid's cell stream writes and reads: one component per
// cell text, per cell property set and per kind of cell picture or list,
// each owning the object it carries. Their properties are what the stream
// stores; the stream also records each record's class name.

#include "controls/grid/core/base_grid.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/component.h"
#include "platform/rtl/stringlist.h"

#include <QString>
#include <cstdint>
#include <memory>

class TGridCellIO : public TComponent
{
public:
    explicit TGridCellIO(TComponent *AOwner) : TComponent(AOwner) {}
    std::uint16_t Row() const { return FRow; }
    void SetRow(std::uint16_t Value) { FRow = Value; }
    std::uint16_t Col() const { return FCol; }
    void SetCol(std::uint16_t Value) { FCol = Value; }
    QString Cell() const { return FCell; }
    void SetCell(const QString &Value) { FCell = Value; }
    bool HasProp() const { return FHasProp; }
    void SetHasProp(bool Value) { FHasProp = Value; }

private:
    std::uint16_t FRow = 0;
    std::uint16_t FCol = 0;
    QString FCell;
    bool FHasProp = false;
};

// The cell properties are made for the owning grid at cell (0, 0).
class TGridCellPropIO : public TComponent
{
public:
    TGridCellPropIO(TComponent *AOwner, TBaseGrid *AGrid)
        : TComponent(AOwner), FCellProperties(std::make_unique<TCellProperties>(AGrid, 0, 0))
    {
    }
    TCellProperties *CellProperties() const { return FCellProperties.get(); }
    bool HasGraphic() const { return FHasGraphic; }
    void SetHasGraphic(bool Value) { FHasGraphic = Value; }

private:
    std::unique_ptr<TCellProperties> FCellProperties;
    bool FHasGraphic = false;
};

// One record per carried object: the record makes it and frees it.
template <class T>
class TGridObjectIO : public TComponent
{
public:
    explicit TGridObjectIO(TComponent *AOwner) : TComponent(AOwner), FObject(std::make_unique<T>()) {}
    T *Object() const { return FObject.get(); }

private:
    std::unique_ptr<T> FObject;
};

class TGridGraphicIO : public TGridObjectIO<TCellGraphic>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TCellGraphic *CellGraphic() const { return Object(); }
};

class TGridBMPIO : public TGridObjectIO<TBitmap>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TBitmap *Bitmap() const { return Object(); }
};

class TGridIconIO : public TGridObjectIO<TIcon>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TIcon *Icon() const { return Object(); }
};

class TGridPicIO : public TGridObjectIO<TPicture>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TPicture *Picture() const { return Object(); }
};

class TGridFilePicIO : public TGridObjectIO<TFilePicture>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TFilePicture *Picture() const { return Object(); }
};

// Radio items or integer lists as comma text.
class TGridSLIO : public TGridObjectIO<TStringList>
{
public:
    using TGridObjectIO::TGridObjectIO;
    TStringList *Strings() const { return Object(); }
};
