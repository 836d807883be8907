-- The goods lines of a printed bill of lading; a line without its own unit of
-- quantity takes the one of the bill's load instruction.
-- @param @bll_id int
select g.bllGood_id as bllGoods_id, g.bll_code, g.bllGoodsDescr as goodsDescr, g.man_goodsDescr,
       g.blgWghtGr as weightGross, g.blgWghtNt as weigthNett, g.blgTtlLng as totalLength, g.blgTtlVlm as totalVolume,
       ifnull(g.unitOfQuantity, b.unitOfQuantity) as unitOfQuantity, g.blgPktCnt as packetCount, g.packet_code,
       g.packet_ename, g.blgPkgCnt as packageCount, g.package_code, g.package_ename, g.colorMark, g.origin, g.brand,
       g.cargoSizeS, g.cargoMark
from vexpBllGood g
join vexpBillOfLading b on b.bll_id = g.bll_code
where g.bll_code = @bll_id
order by g.bllGood_id;
